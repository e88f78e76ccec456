-- A save crystal beside the starting tile: touching it opens the quick-save window, where the
-- player saves the game into a numbered slot, loads it or the automatic save again, or goes back
-- to the title, whose icons then show the saved game.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1) VALUES
    (4301, 'village', 'save crystal', 'crystal.png', 1, 1, 1, 6, 4, 0, '', '', '', '', NULL,
     '#セーブ画面:');

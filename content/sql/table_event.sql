-- Map events of the sample game.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1) VALUES
    (1, 'village', 'elder', 'elder.png', 1, 1, 1, 5, 2, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '欢迎来到村庄。');

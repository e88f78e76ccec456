-- Maps of the sample game.
INSERT INTO table_map (map_name, no, map_file, map_bgm, map_warp, map_over_all_status,
                       map_over_all_margin, equip_visible_status) VALUES
    ('village', 1, 'village.tmx', '', 'village', '', '', '');

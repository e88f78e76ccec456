-- Skills of the sample game.
INSERT INTO table_skill (no, type, value, animation_file_source, interval, index_pattern, hit_index,
                         se, name, icon_file_source, color, default_size, cost_size,
                         recovery_size) VALUES
    (1, '', '10', 'slash_anim_32_32_4_0.05.png', 0.05, '0,1,2,3', '2', 'slash.ogg', '斩击', 'slash_icon.png',
     '[255,255,255]', 60, 10, 5);

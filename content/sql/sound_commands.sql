-- Sound in the village: a musician whose bells join the village tune in step and fade in and
-- out around his words, a bell ringer whose chime lowers the music while it rings, and a brook
-- whose water fades in over quieter music and away again.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5) VALUES
    (141, 'village', 'musician', 'mage.png', 1, 1, 1, 8, 8, 0, '', '', '', '', NULL,
     '#BGM:field.ogg' || char(10) || '#BGM:field_bells.ogg' || char(10) || '音量:0.6' || char(10) || 'フェード:3',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我和村子的曲子一起演奏。',
     '#BGM:field_bells.ogg' || char(10) || '音量:0' || char(10) || 'フェード:2' || char(10) || '操作:停止',
     NULL, NULL),
    (142, 'village', 'bell ringer', 'warrior.png', 1, 1, 1, 5, 7, 0, '', '', '', '', NULL,
     '#効果音:chime.ogg' || char(10) || 'BGM調整:最後',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我一敲，曲子就小声了。',
     NULL, NULL, NULL),
    (143, 'village', 'brook', 'elder.png', 1, 1, 1, 18, 14, 3, '', '', '', '', NULL,
     '#BGM:' || char(10) || '音量:0.4' || char(10) || 'フェード:2',
     '#効果音+:brook.ogg' || char(10) || 'タグ:brook' || char(10) || 'ループ:する' || char(10) || '音量:0' ||
         char(10) || 'フェード秒:2' || char(10) || 'フェード終了音量:0.6',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '嘘，听小溪的声音。',
     '#効果音+:' || char(10) || 'タグ:brook' || char(10) || '操作:停止' || char(10) || 'フェード秒:2',
     '#BGM:' || char(10) || '音量:1' || char(10) || 'フェード:2');

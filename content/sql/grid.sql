-- Night in the village: the lamplighter east of the square lets the dark fall over the field,
-- with a light around the player and one on his own lamp, calls up fireflies, and brings the day
-- back when he has spoken.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6) VALUES
    (3800, 'village', 'lamplighter', 'elder.png', 1, 1, 1, 12, 6, 0, '', '', '', '', NULL,
     '#マスク:' || char(10) || 'タグ:hero' || char(10) || '誰:PLAYER' || char(10) || '追尾:する' ||
         char(10) || '背景色:[0,0,30]' || char(10) || '透明:220' ||
         '#マスク:' || char(10) || 'タグ:lamp' || char(10) || '誰:3800',
     '#パーティクル:particle/fireflies.plist' || char(10) || 'タグ:fireflies' || char(10) || 'x:12' ||
         char(10) || 'y:6',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '夜来了，萤火虫也出来了。',
     '#マスク:削除',
     '#パーティクル:削除' || char(10) || 'タグ:fireflies',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '天又亮了。');

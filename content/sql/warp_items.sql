-- The ferryman at the pier east of the village hands out a return scroll, a warp stone and a
-- note, and registers the village as the nearest warp point and as a warp destination with its
-- arrival on the west end of the road. The note is an event item: reading it from the item
-- window starts its own script, which finds two herbs. The pier's sign is a named spot on the
-- world map.
UPDATE table_map SET map_warp = '村子:1,7' WHERE map_name = 'village';

INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description,
                        property) VALUES
    (44, '渡口的纸条', 'letter.png', 'イベント', '4402:1', 0, 0, '船夫给的纸条。', '');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6) VALUES
    (4401, 'village', 'ferryman', 'traveler.png', 1, 1, 1, 24, 8, 0, '', '', '', 'フラグ:渡口==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我是看守渡口的人。这些送给你。',
     '#アイテム増減:2' || char(10) || '個数:1' || char(10) ||
         '#アイテム増減:3' || char(10) || '個数:1' || char(10) ||
         '#アイテム増減:44' || char(10) || '個数:1',
     '#ワープ設定:登録' || char(10) || 'マップ名:village',
     '#最寄り施設:village',
     '#フラグ:渡口' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '打开道具，看看纸条吧。');

-- The note's script, on an event the village neither shows nor starts.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3) VALUES
    (4402, 'village', 'the ferryman''s note', 'crystal.png', 0, 0, 0, 24, 9, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '纸条上写着：渡口边长着药草。',
     '#アイテム増減:1' || char(10) || '個数:2',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '找到了两株药草。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1) VALUES
    (4403, 'village', 'pier sign', 'crystal.png', 1, 1, 1, 26, 8, 0,
     '#スポット名:渡口' || char(10) || '背景色:[255,240,200]' || char(10) || 'フォント色:[60,40,20]' ||
         char(10) || 'ポイント色:[255,140,40]',
     '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '渡口。');

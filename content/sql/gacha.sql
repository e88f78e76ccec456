-- A capsule keeper on the south street with the village's gacha. The first talk gives 60 rare
-- money, enough for a ten-draw; every talk opens the gacha. Each draw sets a flag through the
-- gacha's call-back, which is saved with the draw.
INSERT INTO table_gacha (no, cost, single_gacha, multi_gacha, rate_setting, banner_file, desc_file,
                         enable_condition, disable_condition, call_back) VALUES
    (1, 5, 1, 1, '#レア度:[6:3],[5:12],[4:35],[3:0]', 'gacha_banner.png', 'gacha_page.png', '', '',
     '#フラグ:扭蛋' || char(10) || '値:1');

-- The pieces the gacha gives, worn as the leader's look.
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp,
                         atk, def, special, description) VALUES
    (4701, '1,2,3,4', 0, '妖精之衣', 6, 1, 'gacha_cape.png', 20, 5, 10, '', '妖精的衣服。'),
    (4702, '1,2,3,4', 0, '长老之衣', 5, 1, 'gacha_robe.png', 10, 2, 8, '', '村长的衣服。'),
    (4703, '1,2,3,4', 0, '旅人之衣', 4, 1, 'gacha_coat.png', 5, 1, 5, '', '旅人的衣服。'),
    (4704, '1,2,3,4', 0, '孩子之衣', 3, 1, 'gacha_smock.png', 2, 0, 3, '', '孩子的衣服。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4) VALUES
    (4701, 'village', 'capsule keeper', 'fairy.png', 1, 1, 1, 15, 17, 0, '', '', '', 'フラグ:扭蛋店==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '这些送给你，来转扭蛋吧！',
     '#レアお金増減:60',
     '#フラグ:扭蛋店' || char(10) || '値:1',
     '#メニュー画面:ガチャ');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2) VALUES
    (4702, 'village', 'capsule keeper', 'fairy.png', 1, 1, 1, 15, 17, 0, '', '', 'フラグ:扭蛋店==1', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '来转扭蛋吧！',
     '#メニュー画面:ガチャ');

-- The village's records, met in the south of the village beside the herbalist: a clerk who hands
-- out two more quests and opens the quest list, and a chronicler who opens the list of
-- achievements, where a hidden one has a hint page behind the ad question.
INSERT INTO table_quest (no, visible_character_nos, extra_level, name, difficulty, file_source,
                         progress, detail, reward) VALUES
    (2, '1,2,3,4', 0, '收集蝴蝶', '★★', '', '%蝴蝶%' || char(10) || '5',
     '村南的书记员想要蝴蝶标本。#抓到五只蝴蝶。#蝴蝶都抓到了。',
     '報酬:butterfly.png' || char(10) || '文字列:蝴蝶网' || '#' ||
         '報酬:herb.png' || char(10) || '文字列:草药'),
    (3, '1,2,3,4', 0, '古井的传说', '★★★', 'crystal.png', '',
     '听说村里有一口古井。#找到古井。#在井边等到夜里。#看见井里的光。#把看到的告诉书记员。',
     '報酬:gem.png' || char(10) || '文字列:宝石'),
    (4, '1,2,3,4', 1, '书记员的挑战', '★★★★', '', '', '只有通关过的人才能接受。#战胜守卫。',
     '報酬:gem.png' || char(10) || '文字列:稀有宝石');

INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint,
                               attachment_file_source) VALUES
    (3, '村子的记录者', 'achievement_1.png', '打开了村子的记录。', 0, '', ''),
    (4, '古井的秘密', 'achievement_1.png', '在夜里看见了古井里的光。', 1,
     'ボタン名:古井的提示' || char(10) || 'ファイル名:hint/well.html', '');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4) VALUES
    (4601, 'village', 'quest clerk', 'mage.png', 1, 1, 1, 19, 17, 0, '', '', '', '', NULL,
     '#クエスト:2' || char(10) || '進行状況:NEXT',
     '#クエスト:3' || char(10) || '進行状況:NEXT',
     '#実績登録:3',
     '#メニュー画面:クエスト'),
    (4602, 'village', 'chronicler', 'elder.png', 1, 1, 1, 17, 17, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '村子的事都记在这里。',
     '#メニュー画面:実績', NULL, NULL);

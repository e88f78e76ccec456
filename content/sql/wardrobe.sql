-- The tailor in front of the east house, who opens the wardrobe: the equipment window.
--   4501, before the looks are unlocked: she gives two costumes (the second one new), unlocks the
--        look mode (the settings' "#見た目モード解放条件" waits for the flag) and opens the
--        equipment window from her script, which goes on when the window closes.
--   4502, afterwards, at the same place: she opens the window again.
-- Piece 47 stays in the content, so the shelf also shows a silhouette of a piece not owned.
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp,
                         atk, def, special, description) VALUES
    (45, '1', 0, '水晶胸针', 2, 0, 'crystal.png', 8, 1, 2, '', '裁缝缝在衣领上的水晶。'),
    (46, '1', 0, '花冠', 1, 0, 'herb.png', 4, 0, 1, '', '用村边的药草编的花冠。'),
    (47, '1', 0, '宝石披风', 4, 0, 'gem.png', 20, 3, 6, '', '裁缝最得意的作品。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6) VALUES
    (4501, 'village', 'tailor', 'fairy.png', 1, 1, 1, 25, 6, 0, '', '', '', 'フラグ:衣装解放==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我是村里的裁缝。这两件送给你，去试穿看看吧。',
     '#装備増減:45' || char(10) || '個数:1' || char(10) || 'チェック:既読',
     '#装備増減:46' || char(10) || '個数:1',
     '#フラグ:衣装解放' || char(10) || '値:1',
     '#メニュー画面:装備',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '很合身！想换外观的话，随时来找我。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2) VALUES
    (4502, 'village', 'tailor again', 'fairy.png', 1, 1, 1, 25, 6, 0, '', '', 'フラグ:衣装解放==1', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '来看看你的衣柜吧。',
     '#メニュー画面:装備');

-- A travelling merchant on the road who fills the empty menu bar: the bag, the life display and
-- the equipment slot arrive one after another, with herbs, a leather armour worn at once, money,
-- the mage joining and walking behind, and a safer village on the security gauge. He leaves once
-- he has given everything. A stone circle at the east end of the road registers the village as
-- a warp destination and carries the player back to the west end.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6, event7, event8, event9, event10, event11, event12, event13) VALUES
    (181, 'village', 'merchant', 'elder.png', 1, 1, 1, 11, 8, 0, '', '', '', 'フラグ:商人==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '旅途辛苦了，这些送给你。',
     '#メニュー設定:登録' || char(10) || 'メニュー:アイテム' || char(10) || 'メニュー番号:1',
     '#アイテム増減:1' || char(10) || '個数:3' || char(10) ||
         '#アイテム増減:5' || char(10) || '個数:1',
     '#メニュー設定:登録' || char(10) || 'メニュー:ＨＰ' || char(10) || 'メニュー番号:2',
     '#装備増減:4' || char(10) || '個数:1' || char(10) || 'チェック:既読',
     '#装備変更:4' || char(10) || '誰:1',
     '#メニュー設定:登録' || char(10) || 'メニュー:装備' || char(10) || 'メニュー番号:5' || char(10) ||
         'バッジ:NEW',
     '#お金増減:150',
     '#仲間増減:加入' || char(10) || '誰:2',
     '#マップ表示用仲間増減:加入' || char(10) || '誰:2',
     '#治安ポイント増減:10' || char(10) || 'エフェクト:はい',
     '#フラグ:商人' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '村子变得更安全了。再见！');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2) VALUES
    (182, 'village', 'stone circle', 'crystal.png', 1, 0, 2, 29, 7, 0, '', '', '', '', NULL,
     '#ワープ設定:登録' || char(10) || 'マップ名:village',
     '#マップ移動:village' || char(10) || 'x:1' || char(10) || 'y:7' || char(10) || '移動後向き:右' ||
         char(10) || '時間:1.2' || char(10) || '色:[40,20,80]' || char(10) || '効果:タイルフェードランダム');

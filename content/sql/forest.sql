-- The forest north of the village, reached by the road's north end, and the hunter who sends
-- the player there. A small chapter of its own:
--   5101, the village's north gate: remembers the place, gives the bands the forest's colours and
--         walks the player into the forest; 5006, the forest's south edge, leads back to it.
--   5102-5105, the hunter beside the gate, one of them at a time: he asks for the bandit (a quest,
--         the menu screen in the menu bar with the quest list in it), waits, rewards the player
--         (money, the extra level, a safer village on a larger security gauge) and thanks him.
--   5001, the first arrival: a caption band, the chapter's telop, no escape by warp until the
--         bandit is beaten, the mage in front; 5007, every later arrival after the fight, brings
--         back the chest the bandit left.
--   5002, the bandit (enemy 1): his gauge, the battle and its three endings; a win counts the
--         victories, leaves his chest and sets a timer that revives him a minute later.
--   5003, the hermit: teaches the double slash, strengthens and heals the player, gives him a
--         flower crown and has him fight in his own clothes; 5004, the bandit's chest: coins and
--         a lucky charm that raises the money of later victories.
--   5005, the forest crystal: an overwrite save after an ad, or a rest (the suspend save).
--   5008, the spring; 5009, the forest spirit and its joke of an achievement; 5010, a letter on a
--         stump whose words go into the backlog; 5011, the woodcutter's view to share; 5012, the
--         angler who puts the fishing button into the menu bar, and 5013, the fishing it runs.
INSERT INTO table_map (map_name, no, map_file, map_bgm, map_warp, map_over_all_status,
                       map_over_all_margin, equip_visible_status) VALUES
    ('forest', 2, 'forest.tmx', 'forest.ogg', '森林:10,13', '', '', '');
INSERT INTO table_enemy (no, summary, hp, atk, def, money, battle_pattern, finish_no, roulette_speed) VALUES
    (1, '森林盗贼', 30, 9, 2, 40, '0', 0, 1);
INSERT INTO table_quest (no, visible_character_nos, extra_level, name, difficulty, file_source,
                         progress, detail, reward) VALUES
    (5, '1,2,3,4', 0, '森林的盗贼', '★★', '', '',
     '猎人请你赶走森林里的盗贼。#去北边的森林找盗贼。#打败盗贼后回去找猎人。#猎人很高兴。',
     '報酬:coin_bag.png' || char(10) || '文字列:100G');
INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint,
                               attachment_file_source) VALUES
    (5, '被精灵捉弄', 'achievement_1.png', '森林精灵开了个玩笑。', 0, '', '');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3) VALUES
    (5101, 'village', 'north gate', 'crystal.png', 0, 0, 2, 14, 0, 1, '', '', '', '', NULL,
     '#位置保存:',
     '#上下メニュー設定:' || char(10) || '背景色:[28,52,36]' || char(10) || 'フレーム色:[200,228,196]' || char(10) || 'マップ名文字色:[220,245,215]',
     '#マップ移動:forest' || char(10) || 'x:10' || char(10) || 'y:13' || char(10) || '移動後向き:上' || char(10) || '時間:1');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7) VALUES
    (5102, 'village', 'hunter', 'warrior.png', 1, 1, 1, 13, 2, 0, '', '', '', 'フラグ:猎人任务==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我是村里的猎人。' || char(10) || '北边森林里有个盗贼，能帮我赶走他吗？',
     '#クエスト:5' || char(10) || '進行状況:NEXT',
     '#メニュー設定:登録' || char(10) || 'メニュー:メニュー' || char(10) || 'メニュー番号:4',
     '#子メニュー設定:登録' || char(10) || 'メニュー:クエスト' || char(10) || 'メニュー番号:6' || char(10) || 'バッジ:!',
     '#メニュー画面設定:' || char(10) || 'レアお金:表示' || char(10) || 'お金:表示',
     '#フラグ:猎人任务' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '打开菜单，就能看到任务。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7, event8, event9, event10) VALUES
    (5103, 'village', 'hunter, rewarding', 'warrior.png', 1, 1, 1, 13, 2, 0, '', '', 'フラグ:猎人任务==1' || char(10) || 'フラグ:盗贼==1', 'フラグ:猎人报酬==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '你把盗贼赶走了！' || char(10) || '这是说好的报酬。',
     '#クエスト:5' || char(10) || '進行状況:NEXT',
     '#お金増減:100',
     '#エクストラレベル:1',
     '#治安ポイント最大値設定:150',
     '#治安ポイント増減:30' || char(10) || 'エフェクト:はい',
     '#治安ゲージ表示:する',
     '#子メニュー設定:' || char(10) || 'メニュー番号:6' || char(10) || 'バッジ:',
     '#フラグ:猎人报酬' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '村子和森林都安全多了。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1) VALUES
    (5104, 'village', 'hunter, waiting', 'warrior.png', 1, 1, 1, 13, 2, 0, '', '', 'フラグ:猎人任务==1', 'フラグ:盗贼==1', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '盗贼还在森林里。' || char(10) || '先去找森林里的隐士吧。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1) VALUES
    (5105, 'village', 'hunter, thankful', 'warrior.png', 1, 1, 1, 13, 2, 0, '', '', 'フラグ:猎人报酬==1', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '谢谢你，勇者。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7, event8, event9) VALUES
    (5001, 'forest', 'first arrival', 'crystal.png', 0, 0, 3, 1, 1, 0, '', '', '', 'フラグ:森林==1', NULL,
     '#文字列追加:森林里住着盗贼，小心！',
     '#テロップ設定:' || char(10) || 'スピード:0.05',
     '#テロップ:' || char(10) || '背景表示:1' || char(10) || 'テキスト:' || char(10) || '第二章' || char(10) || '村北的森林',
     '#イベントタスク:追加' || char(10) || '#ノベルテロップ:',
     '#イベントタスク:実行',
     '#文字列削除:',
     '#脱出禁止:する',
     '#仲間先頭:2',
     '#フラグ:森林' || char(10) || '値:1');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1) VALUES
    (5007, 'forest', 'later arrival', 'crystal.png', 0, 0, 3, 1, 2, 0, '', '', 'フラグ:盗贼==1', '', NULL,
     '#イベントロード:after_bandit');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7, event8, event9, event10, event11, event12, event13, event14, event15) VALUES
    (5002, 'forest', 'bandit', 'bandit.png', 1, 1, 1, 10, 3, 0, '', '', '', '', 1,
     '#敵HP表示:表示' || char(10) || '時間:0.3',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '站住！这片森林是我的地盘。',
     '#戦闘:' || char(10) || '敗北:12,' || char(10) || 'キャンセル:15,',
     '#脱出禁止:しない',
     '#フラグ:盗贼' || char(10) || '値:1',
     '#変数:%盗贼次数%' || char(10) || '値:1' || char(10) || '追記:数値',
     '#グローバルフラグ:森林盗贼' || char(10) || '値:1',
     '#タイマー:登録' || char(10) || 'タグ:盗贼' || char(10) || '時間:60#敵復活:',
     '#イベントロード:after_bandit',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '盗贼逃走了，留下了一个箱子。' || char(10) || '（已经打败他%盗贼次数%次）',
     '#ジャンプ:30',
     '#回復:',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '你被打败了……' || char(10) || '休息一下再来吧。',
     '#ジャンプ:30',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '你逃走了。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7, event8, event9, event10, event11) VALUES
    (5003, 'forest', 'hermit', 'hermit.png', 1, 1, 1, 5, 8, 3, '', '', '', '', NULL,
     '#メッセージ設定:' || char(10) || 'スピード:0.06',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '我在森林里住了很多年。' || char(10) || '盗贼很强，我教你一招吧。',
     '#足踏み:右',
     '#技設定:2',
     '#ステータス増減:20' || char(10) || '種類:HP',
     '#回復:',
     '#装備増減:46' || char(10) || '個数:1',
     '#装備表示:有効',
     '#メッセージ設定:' || char(10) || 'デフォルト:はい',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '这个花冠送给你。' || char(10) || '不过打仗的时候，还是穿平常的衣服吧。',
     '#見た目変更:外す' || char(10) || '誰:1');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5) VALUES
    (5004, NULL, 'bandit''s chest', 'chest.png', 1, 1, 1, 17, 7, 0, '#有効:' || char(10) || '条件:フラグ:森林宝箱==1' || char(10) || '#グラフィック:chest_open.png' || char(10) || '#基本情報変更:' || char(10) || 'イベント開始方法:始まらない', 'after_bandit', '', '', NULL,
     '#宝箱エフェクト:' || char(10) || 'オープン画像:chest_open.png' || char(10) || '間:0.3' || char(10) || '中身画像:gem.png',
     '#アイテム増減:6' || char(10) || '個数:1',
     '#お金取得率増減:0.5',
     '#フラグ:森林宝箱' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '箱子里有一袋金币和一枚幸运符。' || char(10) || '以后打倒敌人，能得到更多金币。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7) VALUES
    (5005, 'forest', 'forest crystal', 'crystal.png', 1, 1, 1, 12, 13, 0, '', '', '', '', NULL,
     '#確認ダイアログ:' || char(10) || 'はい:2' || char(10) || 'いいえ:6' || char(10) || 'テキスト:' || char(10) || '要在这里保存吗？',
     '#全画面広告:',
     '#上書きセーブ:',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '水晶记住了你的旅程。',
     '#ジャンプ:30',
     '#中断データ作成:',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '你在水晶旁休息了一会儿。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3) VALUES
    (5006, 'forest', 'south edge', 'crystal.png', 0, 0, 2, 10, 14, 0, '', '', '', '', NULL,
     '#仲間先頭:1',
     '#上下メニュー設定:' || char(10) || 'デフォルト:はい',
     '#マップ移動:RETURN' || char(10) || '移動後向き:下' || char(10) || '時間:1');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7) VALUES
    (5008, 'forest', 'spring', 'herb.png', 1, 1, 1, 5, 5, 2, '', '', '', '', NULL,
     '#アニメーション:sparkle_anim_16_16_6_0.1_1.png' || char(10) || 'タグ:spring' || char(10) || 'x:3' || char(10) || 'y:5' || char(10) || 'レイヤー:obj' || char(10) || 'サイズ:2',
     '#アニメーションエフェクト:' || char(10) || 'タグ:spring' || char(10) || '透明:60' || char(10) || '時間:0.5' || char(10) || 'リピート:する' || char(10) || '非同期:する',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '泉水在闪闪发光。',
     '#アニメーションエフェクトリピート停止:' || char(10) || 'タグ:spring',
     '#アニメーション:削除' || char(10) || 'タグ:spring',
     '#回復:',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '喝了泉水，精神好多了。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6) VALUES
    (5009, 'forest', 'forest spirit', 'fairy.png', 1, 1, 1, 15, 5, 0, '', '', '', '', NULL,
     '#影エフェクト:' || char(10) || '透明:30' || char(10) || 'サイズ:2' || char(10) || '時間:0.5' || char(10) || 'リピート:する' || char(10) || '非同期:する',
     '#実績登録:5',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '嘻嘻，吓到你了吧？' || char(10) || '这个成就是假的！',
     '#実績解除:5',
     '#影エフェクトリピート停止:',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '森林精灵笑着飞走了。');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7, event8, event9, event10) VALUES
    (5010, 'forest', 'letter on a stump', 'letter.png', 1, 1, 1, 13, 8, 0, '', '', '', '', NULL,
     '#バックログ設定:' || char(10) || '文字色:[90,60,30]',
     '#画像追加:letter.png' || char(10) || 'タグ:forest_letter' || char(10) || 'レイヤー:最前' || char(10) || '位置:[160,260]' || char(10) || '横幅:200',
     '#画像エフェクト:' || char(10) || 'タグ:forest_letter' || char(10) || '跳躍:4' || char(10) || '時間:0.8' || char(10) || 'リピート:する' || char(10) || '非同期:する',
     '#タップ待ち:',
     '#画像エフェクトリピート停止:' || char(10) || 'タグ:forest_letter',
     '#画像エフェクト:削除' || char(10) || 'タグ:forest_letter',
     '#バックログ:' || char(10) || 'テキスト:' || char(10) || '信上写着：' || char(10) || '盗贼原来是猎人的弟弟。',
     '#停止:' || char(10) || '時間:0.5',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '信上的话记在对话记录里了。',
     '#イベント無効:');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2) VALUES
    (5011, 'forest', 'woodcutter', 'warrior.png', 1, 1, 1, 15, 2, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '从这里能看见整个森林。' || char(10) || '拍张照片发给朋友吧！',
     '#LINE:' || char(10) || 'スクリーンショット使用:する' || char(10) || '我在quenda的森林里！');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3) VALUES
    (5012, 'forest', 'angler', 'traveler.png', 1, 1, 1, 5, 7, 1, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '要不要试试钓鱼？' || char(10) || '菜单栏上多了钓鱼的按钮。',
     '#イベントボタン設定:5013' || char(10) || 'イベントボタン番号:1',
     '#メニュー設定:登録' || char(10) || 'メニュー:イベント1' || char(10) || 'メニュー番号:3');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no, event1, event2, event3) VALUES
    (5013, 'forest', 'fishing', 'crystal.png', 0, 0, 0, 1, 13, 0, '', '', '', '', NULL,
     '#ミニゲーム:钓鱼',
     '#アイテム増減:5' || char(10) || '個数:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '钓到了一株解毒草。');

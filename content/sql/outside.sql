-- The world outside the game and the end of the game, met in the south of the village: a fan
-- who asks for a review and shows the banner, a notice board that reminds the player later and
-- opens the game's page, a photographer who keeps a picture of the village and shares it, a
-- herbalist with a quest and an achievement, a herald who offers a video for a reward, a stone
-- that ends the game and starts it anew with what was earned, and a gate back to the title.
INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint,
                               attachment_file_source) VALUES
    (2, '草药师的朋友', 'achievement_1.png', '帮草药师找草药。', 0, '去找村南的草药师吧。', '');

INSERT INTO table_quest (no, visible_character_nos, extra_level, name, difficulty, file_source,
                         progress, detail, reward) VALUES
    (1, '1,2,3,4', 0, '村里的草药', '★', '', '',
     '草药师在找人帮忙。#去村南找草药。#把草药交给草药师。#草药师很高兴。',
     '報酬:coin_bag.png' || char(10) || '文字列:金币袋');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4) VALUES
    (3901, 'village', 'fan', 'mage.png', 1, 1, 1, 3, 17, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '喜欢这个游戏吗？给个评分吧！',
     '#レビュー:', '#バナー表示:する', NULL),
    (3902, 'village', 'notice board', 'elder.png', 1, 1, 1, 5, 17, 0, '', '', '', '', NULL,
     '#ローカルプッシュ通知:登録' || char(10) || 'タグ:herbs' || char(10) || '時間:3600' || char(10) ||
         'タイトル:quenda' || char(10) || 'ボディ:草药长好了。',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '一小时后提醒你。',
     '#ブラウザ:https://apps.quenda.example/quenda/', NULL),
    (3903, 'village', 'photographer', 'child.png', 1, 1, 1, 7, 17, 0, '', '', '', '', NULL,
     '#スクリーンショット:photo.png',
     '#タップ画像:SYSTEM/image/title.png' || char(10) || 'フェードイン:0.3' || char(10) ||
         'フェードアウト:0.3' || char(10) || 'タップ禁止:0.5',
     '#Twitter:photo.png' || char(10) || 'スクリーンショット使用:する' || char(10) || '我在村子里拍了照片！',
     NULL),
    (3904, 'village', 'herbalist', 'warrior.png', 1, 1, 1, 9, 17, 0, '', '', '', '', NULL,
     '#クエスト:1' || char(10) || '進行状況:NEXT' || char(10) || '画面表示:する',
     '#実績登録:2', NULL, NULL),
    (3905, 'village', 'herald', 'elder.png', 1, 1, 1, 13, 17, 0, '', '', '', '', NULL,
     '#全画面動画広告:4',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '谢谢观看！',
     NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '下次再看吧。'),
    (3906, 'village', 'ending stone', 'crystal.png', 1, 1, 1, 11, 17, 0, '', '', '', '', NULL,
     '#エンディングメニュー:' || char(10) || '開始マップ:village' || char(10) || 'x:4' || char(10) || 'y:5',
     '#ニューゲーム:' || char(10) || '引き継ぎ:仲間ステータスお金クエスト全' || char(10) || 'フラグ:*',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '新的旅程开始了。', NULL),
    (3907, 'village', 'gate', 'warrior.png', 1, 1, 1, 3, 19, 0, '', '', '', '', NULL,
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '回到标题画面。',
     '#タイトル画面:', NULL, NULL);

-- Telops, a choice, a jump button and a confirm dialog in the village (in letters VL Gothic has).
--   101, the storyteller west of the square: a chapter telop that keeps its layer for the
--        appended title (on a line of its own: the appended text begins with a line break), a
--        choice whether to hear the story, and a skip button over the story.
--   102, the guard south-east of the square: a confirm dialog before the notice is read.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6, event7, event8, event9, event10) VALUES
    (101, 'village', 'storyteller', 'mage.png', 1, 1, 1, 1, 6, 3, '', '', '', '', NULL,
     '#テロップ:' || char(10) || '背景表示:1' || char(10) || 'テキスト:' || char(10) || '第一章',
     '#テロップ:' || char(10) || '追記:する' || char(10) || 'テキスト:' || char(10) || char(10) || '村子的故事',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '要不要听听村子的故事？',
     '#選択肢:' || char(10) || '听故事:5' || char(10) || '不用了:9',
     '#ジャンプボタン:' || char(10) || '跳到最后:10',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '很久以前，一位旅人来到了村子。',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '他留在了村子里，再也没有离开。',
     '#ジャンプ:10',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '那下次再听吧。',
     '#ジャンプボタン:削除'),
    (102, 'village', 'guard', 'warrior.png', 1, 1, 1, 8, 9, 0, '', '', '', '', NULL,
     '#確認ダイアログ:' || char(10) || 'はい:2' || char(10) || 'いいえ:4' || char(10) || 'テキスト:' || char(10) ||
     '要不要看看村口的告示？',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '告示：森林里有野狼出没，小心。',
     '',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '那就算了。',
     NULL, NULL, NULL, NULL, NULL, NULL);

-- Characters and treasures of the village: a child who greets the player, walks over the square
-- to the elder with a note over its head and walks back; a chest that stays open once opened;
-- a gem by the road that is picked up by walking onto it.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6, event7, event8, event9, event10) VALUES
    (121, 'village', 'child', 'child.png', 1, 1, 1, 8, 6, 0,
     '#向き変化:' || char(10) || 'タイプ:ランダム' || char(10) || '時間:2', '', '', '', NULL,
     '#吹き出し:你好！',
     '#吹き出し:跟我来。',
     '#吹き出し:balloon_note_anim_16_16_2_0.4_1.png' || char(10) || 'パラメータ:継続',
     '#移動:' || char(10) || 'x:6' || char(10) || 'y:6' || char(10) ||
         '#移動:' || char(10) || 'x:6' || char(10) || 'y:2',
     '#向き:左',
     '#吹き出し:' || char(10) || 'パラメータ:削除',
     '#吹き出し:到了！',
     '#向き:PLAYER',
     '#移動:' || char(10) || 'x:8' || char(10) || 'y:6' || char(10) || '速さ:6',
     '#向き:下');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3) VALUES
    (122, 'village', 'chest', 'chest.png', 1, 1, 1, 2, 6, 0,
     '#有効:' || char(10) || '条件:フラグ:宝箱==1' || char(10) ||
         '#グラフィック:chest_open.png' || char(10) ||
         '#基本情報変更:' || char(10) || 'イベント開始方法:始まらない',
     '', '', '', NULL,
     '#宝箱エフェクト:' || char(10) || 'オープン画像:chest_open.png' || char(10) || '間:0.3' || char(10) ||
         '中身画像:herb.png',
     '#フラグ:宝箱' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '宝箱里有一株草。'),
    (123, 'village', 'gem', 'gem.png', 1, 0, 2, 7, 8, 0, '', '', '', 'フラグ:宝石==1', NULL,
     '#宝エフェクト:',
     '#フラグ:宝石' || char(10) || '値:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '得到了宝石。');

-- Effects in the village: a fairy east of the square who hops, turns and glows, shows the house in
-- the east and makes the field swim; a crystal by the pond whose tremor opens the fence so that
-- the mud banks can be walked.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6, event7, event8, event9, event10, event11, event12, event13) VALUES
    (161, 'village', 'fairy', 'fairy.png', 1, 1, 1, 17, 9, 0, '', '', '', '', NULL,
     '#エフェクト:' || char(10) || '跳躍:2' || char(10) || '時間:0.6' ||
         '#エフェクト:' || char(10) || '回転:1' || char(10) || '時間:0.4',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '看我的魔法！',
     '#画面エフェクト:' || char(10) || 'フラッシュ:[200,230,255]' || char(10) || '時間:0.6',
     '#エフェクト:' || char(10) || '透明:110' || char(10) || '色:[150,200,255]' || char(10) || 'サイズ:2.5' ||
         char(10) || '時間:0.5' || char(10) || 'リピート:する' || char(10) || '非同期:する' || char(10) ||
         'リピート終了時:復元する',
     '#影エフェクト:' || char(10) || '透明:30' || char(10) || 'サイズ:2' || char(10) || '時間:0.5',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '好漂亮的光。',
     '#エフェクトリピート停止:' || char(10) || '誰:161',
     '#影エフェクト:' || char(10) || 'デフォルト:する' || char(10) || '時間:0.3',
     '#画面移動:' || char(10) || 'x:25' || char(10) || 'y:3' || char(10) || '時間:1',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '那里有一座房子。',
     '#画面移動:元の位置' || char(10) || '時間:1',
     '#画面エフェクト:' || char(10) || '画面倍率:1.4' || char(10) || '角度:8' || char(10) || '時間:0.5',
     '#画面エフェクト:' || char(10) || '画面倍率:デフォルト' || char(10) || '角度:デフォルト' || char(10) || '時間:0.5');

INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5) VALUES
    (162, 'village', 'crystal', 'crystal.png', 1, 1, 1, 21, 10, 0, '', '', '', '', NULL,
     '#エフェクト:' || char(10) || '色:[255,180,255]' || char(10) || '点滅:3' || char(10) || '時間:0.6' ||
         char(10) || '非同期:する',
     '#画面エフェクト:' || char(10) || '揺らす:[3,0,0.04][0.05]' || char(10) || '時間:0.6',
     '#マップ情報変更:' || char(10) || '取得レイヤー:obj' || char(10) || 'xy:[22,11],[23,11]' || char(10) ||
         '透明:0' || char(10) || 'サイズ:0.5' || char(10) || '時間:0.8',
     '#マップ情報変更:' || char(10) || '取得レイヤー:obj' || char(10) || 'xy:[22,11],[23,11]' || char(10) ||
         '表示:しない' || char(10) || '衝突:しない',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '路通了！');

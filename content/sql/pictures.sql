-- Pictures in the village: a painter's easel by the flowers north of the signpost. Tapped, it calls
-- butterflies onto the flowers (dot images on the map) that flutter until she is done, a
-- twinkle over the flowers and a flash by the easel (sheet animations), and shows her painting
-- over the field (a screen image), which turns sepia and turns away like a page, before the
-- butterflies fly off.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5, event6, event7,
                         event8, event9, event10, event11, event12, event13, event14, event15, event16,
                         event17) VALUES
    (3701, 'village', 'easel', 'easel.png', 1, 1, 1, 18, 3, 0, '', '', '', '', NULL,
     '#ドット画像追加:butterfly.png' || char(10) || 'タグ:butterfly_a' || char(10) || 'x:16' || char(10) || 'y:3' ||
         char(10) || 'レイヤー:obj' || char(10) || '透明:0#ドット画像追加:butterfly.png' || char(10) || 'タグ:butterfly_b' ||
         char(10) || 'x:17' || char(10) || 'y:4' || char(10) || 'レイヤー:obj' || char(10) ||
         '透明:0#ドット画像追加:butterfly.png' || char(10) || 'タグ:butterfly_c' || char(10) || 'x:16.5' || char(10) ||
         'y:4' || char(10) || 'レイヤー:obj' || char(10) || '透明:0',
     '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_a' || char(10) || '透明:255' || char(10) || '時間:0.4' ||
         char(10) || '非同期:する' || char(10) || '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_b' || char(10) ||
         '透明:255' || char(10) || '時間:0.4' || char(10) || '非同期:する' || char(10) || '#ドット画像エフェクト:' || char(10) ||
         'タグ:butterfly_c' || char(10) || '透明:255' || char(10) || '時間:0.4',
     '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_a' || char(10) || 'x:16.5' || char(10) || 'y:2.5' || char(10) ||
         '跳躍:1' || char(10) || '時間:0.8' || char(10) || 'リピート:する' || char(10) || '非同期:する' || char(10) ||
         '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_b' || char(10) || 'サイズ縦:0.4' || char(10) || '時間:0.25' ||
         char(10) || 'リピート:する' || char(10) || '非同期:する' || char(10) || '#ドット画像エフェクト:' || char(10) ||
         'タグ:butterfly_c' || char(10) || 'x:15.5' || char(10) || 'y:4.5' || char(10) || '跳躍:2' || char(10) ||
         '時間:1' || char(10) || 'リピート:する' || char(10) || '非同期:する',
     '#アニメーション:sparkle_anim_16_16_6_0.1_1.png' || char(10) || 'タグ:sparkle' || char(10) || 'x:16.5' || char(10) ||
         'y:3.5' || char(10) || 'レイヤー:obj' || char(10) || 'サイズ:2',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '蝴蝶都来看我的画了。',
     '#アニメーション:sparkle_anim_16_16_6_0.1_1.png' || char(10) || 'タグ:flash' || char(10) || 'x:18' || char(10) ||
         'y:3' || char(10) || 'レイヤー:最前' || char(10) || 'サイズ:4' || char(10) || 'リピート:しない',
     '#アニメーション:削除' || char(10) || 'タグ:flash',
     '#画像追加:painting.png' || char(10) || 'タグ:painting' || char(10) || 'レイヤー:最前' || char(10) || '位置:[160,280]' ||
         char(10) || '透明:0' || char(10) || '横幅:280' || char(10) || 'アンチエイリアス:しない',
     '#画像エフェクト:' || char(10) || 'タグ:painting' || char(10) || '透明:255' || char(10) || '時間:0.6',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '那是我画的村子。',
     '#シェーダ:セピア' || char(10) || 'タグ:painting' || char(10) || 'ノード:画像',
     '#グリッドエフェクト:ページ' || char(10) || 'タグ:painting' || char(10) || 'ノード:画像' || char(10) || '時間:1' ||
         char(10) || 'グリッド数:[16,12]',
     '#画像エフェクト:' || char(10) || 'タグ:painting' || char(10) || '透明:0' || char(10) || '位置:[160,320]' || char(10) ||
         '横幅:140' || char(10) || '時間:0.5' || char(10) || '#画像エフェクト:削除' || char(10) || 'タグ:painting',
     '#ドット画像エフェクトリピート停止:' || char(10) || 'タグ:butterfly_a,butterfly_b,butterfly_c',
     '#アニメーション:削除' || char(10) || 'タグ:sparkle',
     '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_a' || char(10) || 'x:15' || char(10) || 'y:0' || char(10) ||
         '透明:0' || char(10) || '時間:0.8' || char(10) || '非同期:する' || char(10) || '#ドット画像エフェクト:' || char(10) ||
         'タグ:butterfly_b' || char(10) || 'x:17' || char(10) || 'y:0.5' || char(10) || '透明:0' || char(10) ||
         '時間:0.8' || char(10) || '非同期:する' || char(10) || '#ドット画像エフェクト:' || char(10) || 'タグ:butterfly_c' ||
         char(10) || 'x:19' || char(10) || 'y:0' || char(10) || '透明:0' || char(10) || '時間:0.8' || char(10) ||
         '#ドット画像エフェクト:削除' || char(10) || 'タグ:butterfly_a' || char(10) || '#ドット画像エフェクト:削除' || char(10) ||
         'タグ:butterfly_b' || char(10) || '#ドット画像エフェクト:削除' || char(10) || 'タグ:butterfly_c',
     '#メッセージ:' || char(10) || 'テキスト:' || char(10) || '蝴蝶都走了。');

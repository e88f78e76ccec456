-- A talk and a name question on the village road (in letters VL Gothic has).
--   181, the traveller south of the road: a chat-style talk with a title, a picture of her
--        letter and a read mark on the hero's question; a choice under the open talk; a
--        question for her name, stored in %旅人名% (the name of party character 4), with a
--        button that leaves it; the talk goes on with the new name and ends by its end button.
INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type,
                         pos_x, pos_y, direction, option, load_tag, enable_condition,
                         disable_condition, enemy_no, event1, event2, event3, event4, event5,
                         event6) VALUES
    (181, 'village', 'traveller', 'traveler.png', 1, 1, 1, 3, 8, 1, '', '', '', '', NULL,
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:旅人' || char(10) ||
         'タイトル:旅途中的相遇' || char(10) || 'タイトルアイコン:talk_title.png' || char(10) ||
         'テキスト:' || char(10) || '你好，年青人。' ||
     '#トーク:' || char(10) || 'アイコン:talk_hero.png' || char(10) || '名前:勇者' || char(10) || '位置:右' || char(10) ||
         'タグ:hero_question' || char(10) || 'テキスト:' || char(10) || '你好！你叫什么名字？' ||
     '#トーク:' || char(10) || 'タグ:hero_question' || char(10) || '既読:已看' || char(10) || '非同期:する' ||
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:旅人' || char(10) ||
         'テキスト:' || char(10) || '我忘了自己的名字。' ||
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:旅人' || char(10) || '画像:letter.png' ||
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:旅人' || char(10) ||
         'テキスト:' || char(10) || '信上有我的名字，' || char(10) || '可是被雨打湿了。',
     '#選択肢:' || char(10) || '帮她起个名字吧:3' || char(10) || '不用了:6',
     '#ユーザー入力:' || char(10) || '変数:%旅人名%' || char(10) || '最大文字数:6' || char(10) ||
         'デフォルト文字:旅人' || char(10) || 'タイトル:她叫什么名字？$' || char(10) ||
         'プレースホルダー:名字最多六个字' || char(10) ||
         '#ジャンプボタン:' || char(10) || '算了:6',
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:%旅人名%' || char(10) ||
         'テキスト:' || char(10) || '%旅人名%……真是好名字！' ||
     '#トーク:' || char(10) || 'アイコン:talk_hero.png' || char(10) || '名前:勇者' || char(10) || '位置:右' || char(10) ||
         'テキスト:' || char(10) || '一路平安！' ||
     '#トーク:終了',
     '',
     '#トーク:' || char(10) || 'アイコン:talk_traveler.png' || char(10) || '名前:旅人' || char(10) ||
         'テキスト:' || char(10) || '那我就叫旅人好了。' ||
     '#トーク:終了');

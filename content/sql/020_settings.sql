-- Settings of the sample game: every setting key once.
-- Title looks: the first block is the look shown until achievement 1 (初次冒险) is obtained;
-- keys a block leaves out are taken from the blocks after it, so both looks show the particles.
INSERT INTO table_set (name, value) VALUES
    ('#タイトル設定',
     '実績:0' || char(10) ||
     'BGM:field.ogg' || char(10) ||
     '画像ファイル:SYSTEM/image/title.png' || char(10) ||
     '背景色:[0,0,0]' || char(10) ||
     '実績:1' || char(10) ||
     'BGM:field.ogg' || char(10) ||
     '画像ファイル:SYSTEM/image/title_night.png' || char(10) ||
     '背景色:[20,24,48]' || char(10) ||
     'パーティクル[画像より前]:particle/fireflies.plist,particle/fireflies.plist' || char(10) ||
     'パーティクル位置[画像より前]:[80,150],[240,150]' || char(10) ||
     'パーティクル[メニューより前]:particle/title_sparkle.plist' || char(10) ||
     'パーティクル位置[メニューより前]:[160,330]' || char(10) ||
     'フェード色:[255,255,255]' || char(10) ||
     '文字色:[235,231,215]'),
    ('#タイトルスタートボタン', '开始游戏'),
    ('#タイトルロードボタン', '继续游戏'),
    ('#初期キャラクター', '1'),
    ('#初期マップ', 'village'),
    ('#初期位置', '5,4'),                  -- y first: tile x 4, y 5
    ('#デフォルト足踏み間隔', '0.5'),
    ('#ステータス名', '状态'),
    ('#アイテム名', '背包'),
    ('#クエスト名', '任务'),
    ('#ガチャ名', '扭蛋'),
    ('#バックログ名', '对话记录'),
    ('#実績名', '成就'),
    ('#セーブ名', '保存'),
    ('#ロード名', '读取'),
    ('#全体マップ名', '世界地图'),
    ('#装備名', '装备'),
    ('#イベント名', '钓鱼,采集'),
    ('#インフォ名', '公告'),
    ('#ステータスパス', 'menu_status.png'),
    ('#アイテムパス', 'menu_item.png'),
    ('#クエストパス', 'menu_quest.png'),
    ('#実績パス', 'menu_achievement.png'),
    ('#セーブパス', 'menu_save.png'),
    ('#全体マップパス', 'menu_overallmap.png'),
    ('#装備パス', 'menu_equip.png'),
    ('#ガチャパス', 'menu_gacha.png'),
    ('#バックログパス', 'menu_backlog.png'),
    ('#イベントパス', 'menu_event.png,menu_event.png'),
    ('#インフォパス', 'menu_info.png'),
    ('#インフォhtmlパス', 'SYSTEM/html/info.html'),
    ('#お金表示', 'アイテム,ステータス,メニュー'),
    ('#レアお金表示', 'メニュー,ガチャ'),
    ('#お金単位', '後,文字=G'),
    ('#レアお金単位', '前,アイコン=menu_rare_star.png'),
    ('#アイテム個数表示', 'する'),
    ('#アイテムアイコン表示', 'する'),
    ('#ステータス紹介文表示タイプ', 'リスト'),
    ('#ステータス背景色', '[31,87,143]'),
    ('#アイテム背景色', '[109,63,0]'),
    ('#実績背景色', '[64,64,64]'),
    ('#全体マップ背景色', '[0,0,0]'),
    ('#見た目モード解放条件', 'フラグ:衣装解放==1'),
    ('#見た目モード解放条件テキスト', '和村里的裁缝说话后才能更换外观。'),
    ('#バッジベース色', '[255,0,0]'),
    ('#バッジアウトライン色', '[255,255,255]'),
    ('#達成度項目', '実績,装备,任务'),
    ('#広告挿入', '全体マップ'),
    ('#アプリ名', 'quenda'),
    ('#Twiiterタグ', 'quenda'),
    ('#アプリリンク', 'https://apps.quenda.example/quenda/'),
    ('#レビューリンクios', 'https://apps.quenda.example/quenda/review/ios'),
    ('#レビューリンクandroid', 'https://apps.quenda.example/quenda/review/android'),
    ('#サントラ', 'https://apps.quenda.example/quenda/soundtrack');

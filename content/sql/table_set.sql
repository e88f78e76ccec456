-- Settings of the sample game.
INSERT INTO table_set (name, value) VALUES
    ('#初期キャラクター', '1'),
    ('#初期マップ', 'village'),
    ('#初期位置', '5,4'),
    ('#お金単位', '後,文字=G'),
    ('#アプリ名', 'quenda');

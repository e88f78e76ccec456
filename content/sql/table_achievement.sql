-- Achievements of the sample game.
INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint,
                               attachment_file_source) VALUES
    (1, '初次冒险', 'achievement_1.png', '和村长说话。', 0, '去找村长吧。', '');

-- Characters of the sample game.
INSERT INTO table_character (no, name, sex, file_source, description, hp, atk, def) VALUES
    (1, '勇者', '男', 'hero.png', '来自村庄的年轻人。', 100, 12, 8);

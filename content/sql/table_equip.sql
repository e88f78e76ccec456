-- Equipment of the sample game.
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp,
                         atk, def, special, description) VALUES
    (1, '1', 0, '木剑', 1, 1, 'wooden_sword.png', 0, 3, 0, '', '练习用的木剑。');

-- Items of the sample game.
INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description,
                        property) VALUES
    (1, '药草', 'herb.png', '', '30', 10, 5, '恢复少量体力。', '');

-- Party members, items, equipment and skills of the sample game beyond the first of each.

INSERT INTO table_character (no, name, sex, file_source, description, hp, atk, def) VALUES
    (2, '魔法师', '女', 'mage.png', '村里唯一会用魔法的人。', 70, 16, 5),
    (3, '战士', '男', 'warrior.png', '守护村庄的老兵。', 140, 14, 12),
    (4, '%旅人名%', '女', 'traveler_%服装%.png', '在路上遇到的旅人。', 90, 10, 9);

-- Kinds: "最寄り" returns to the nearest warp point, "ワープ" opens the warp list, "イベント"
-- starts the event named in value; any other word is a plain item.
INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description,
                        property) VALUES
    (2, '回城卷轴', 'scroll_return.png', '最寄り', '', 50, 25, '回到最近的传送点。', ''),
    (3, '传送石', 'warp_stone.png', 'ワープ', '', 200, 100, '前往去过的地方。', ''),
    (4, '旧地图', 'old_map.png', 'イベント', '1,1', 0, 0, '上面画着奇怪的记号。', '#売却:しない'),
    (5, '解毒草', 'antidote.png', '', '0', 15, 7, '治疗中毒。', ''),
    (6, '金币袋', 'coin_bag.png', '', '100', 0, 50, '装着一些金币。', '');

-- The owned count of a piece is its strength level; special holds battle and walking tags.
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp,
                         atk, def, special, description) VALUES
    (2, '1,3', 0, '铁剑', 2, 1, 'iron_sword.png', 0, 8, 0, '#技値:2:2', '铁匠打的剑。'),
    (3, '2', 0, '魔杖', 2, 1, 'wand.png', 10, 6, 0, '#技追加:3' || char(10) || '#回復size:5', '能放出火球的杖。'),
    (4, '1,2,3,4', 0, '皮甲', 1, 1, 'leather_armor.png', 30, 0, 5, '#足音:step_leather.ogg', '轻便的皮甲。'),
    (5, '1', 1, '勇者之剑', 5, 0, 'hero_sword.png', 50, 30, 10,
     '#技追加:4' || char(10) || '#移動速さ:8' || char(10) || '#ルーレット速度:0.2', '传说中的剑。');

-- Battle skills: value holds "power:chance" per hit ("line:event" for an event skill).
INSERT INTO table_skill (no, type, value, animation_file_source, interval, index_pattern, hit_index,
                         se, name, icon_file_source, color, default_size, cost_size,
                         recovery_size) VALUES
    (2, '攻撃', '6:90,6:90', 'slash_anim_32_32_4_0.05.png', 0.05, '0,1,2,3', '1,3', 'slash.ogg', '二连斩',
     'slash_icon.png', '[200,60,60]', 50, 15, 5),
    (3, '回復', '25', 'slash_anim_32_32_4_0.05.png', 0.08, '3,2,1,0', '2', 'slash.ogg', '治愈', 'slash_icon.png',
     '[80,200,120]', 40, 20, 4),
    (4, 'フィニッシュ', '0:70', 'slash_anim_32_32_4_0.05.png', 0.05, '0,1,2,3,3', '4', 'slash.ogg', '终结技',
     'slash_icon.png', '[240,200,40]', 30, 30, 0),
    (5, '無敵', '3', 'slash_anim_32_32_4_0.05.png', 0.1, '0,1', '1', 'slash.ogg', '守护', 'slash_icon.png',
     '[90,120,230]', 35, 20, 3),
    (6, 'イベント', '1:1', 'slash_anim_32_32_4_0.05.png', 0.05, '0', '0', 'slash.ogg', '逃跑', 'slash_icon.png',
     '[160,160,160]', 20, 20, 0);

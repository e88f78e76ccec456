-- Tables of the content database: the game's data, read only at run time.
-- Built into the package file "main" from this file followed by sql/*.sql.

-- Game settings: rows whose name is a setting key.
CREATE TABLE table_set (
    name TEXT,
    value TEXT
);

-- Default script variables of a new game.
CREATE TABLE table_variable (
    name TEXT PRIMARY KEY,
    value TEXT
);

CREATE TABLE table_skill (
    no INTEGER PRIMARY KEY,
    type TEXT,
    value TEXT,                    -- hit entries joined by ","
    animation_file_source TEXT,
    interval REAL,
    index_pattern TEXT,            -- frame order, numbers joined by ","
    hit_index TEXT,                -- hitting frames, numbers joined by ","
    se TEXT,
    name TEXT,
    icon_file_source TEXT,
    color TEXT,                    -- "[r,g,b]"
    default_size REAL,
    cost_size REAL,
    recovery_size REAL
);

CREATE TABLE table_character (
    no INTEGER PRIMARY KEY,
    name TEXT,
    sex TEXT,
    file_source TEXT,
    description TEXT,
    hp REAL,
    atk REAL,
    def REAL
);

CREATE TABLE table_item (
    no INTEGER PRIMARY KEY,
    name TEXT,
    file_source TEXT,
    type TEXT,                     -- "最寄り", "ワープ", "イベント" or anything else
    value TEXT,
    buy_price INTEGER,
    sell_price INTEGER,
    description TEXT,
    property TEXT
);

CREATE TABLE table_equip (
    no INTEGER PRIMARY KEY,
    visible_character_nos TEXT,    -- character numbers joined by ","
    extra_level INTEGER,
    name TEXT,
    rare INTEGER,
    gacha INTEGER,                 -- drawn by the gacha when above 0
    file_source TEXT,
    hp REAL,
    atk REAL,
    def REAL,
    special TEXT,
    description TEXT
);

CREATE TABLE table_enemy (
    no INTEGER PRIMARY KEY,
    summary TEXT,
    hp REAL,
    atk REAL,
    def REAL,
    money INTEGER,
    battle_pattern TEXT,           -- skill numbers joined by ","
    finish_no INTEGER,
    roulette_speed REAL
);

CREATE TABLE table_achievement (
    no INTEGER PRIMARY KEY,
    name TEXT,
    file_source TEXT,
    detail TEXT,
    is_hidden INTEGER,
    hint TEXT,
    attachment_file_source TEXT
);

CREATE TABLE table_quest (
    no INTEGER PRIMARY KEY,
    visible_character_nos TEXT,    -- character numbers joined by ","
    extra_level INTEGER,
    name TEXT,
    difficulty TEXT,
    file_source TEXT,
    progress TEXT,
    detail TEXT,
    reward TEXT
);

CREATE TABLE table_map (
    map_name TEXT PRIMARY KEY,
    no INTEGER,
    map_file TEXT,
    map_bgm TEXT,
    map_warp TEXT,
    map_over_all_status TEXT,
    map_over_all_margin TEXT,
    equip_visible_status TEXT
);

-- Map events; event1 to event30 hold one script line each.
CREATE TABLE table_event (
    no INTEGER PRIMARY KEY,
    map_name TEXT,
    summary TEXT,
    file_source TEXT,
    visible INTEGER,
    collision_type INTEGER,
    start_type INTEGER,
    pos_x REAL,
    pos_y REAL,
    direction INTEGER,
    option TEXT,
    load_tag TEXT,
    enable_condition TEXT,
    disable_condition TEXT,
    enemy_no INTEGER,              -- no of table_enemy
    event1 TEXT,
    event2 TEXT,
    event3 TEXT,
    event4 TEXT,
    event5 TEXT,
    event6 TEXT,
    event7 TEXT,
    event8 TEXT,
    event9 TEXT,
    event10 TEXT,
    event11 TEXT,
    event12 TEXT,
    event13 TEXT,
    event14 TEXT,
    event15 TEXT,
    event16 TEXT,
    event17 TEXT,
    event18 TEXT,
    event19 TEXT,
    event20 TEXT,
    event21 TEXT,
    event22 TEXT,
    event23 TEXT,
    event24 TEXT,
    event25 TEXT,
    event26 TEXT,
    event27 TEXT,
    event28 TEXT,
    event29 TEXT,
    event30 TEXT
);
CREATE INDEX table_event_map_name ON table_event (map_name);

CREATE TABLE table_gacha (
    no INTEGER PRIMARY KEY,
    cost INTEGER,
    single_gacha INTEGER,
    multi_gacha INTEGER,
    rate_setting TEXT,
    banner_file TEXT,
    desc_file TEXT,
    enable_condition TEXT,
    disable_condition TEXT,
    call_back TEXT
);

#!/usr/bin/env python3
"""Draws the sample map "village": its tileset picture and .tsx, the map file, and the walking
sheets of the player, the party and the sample events.

    python3 content/tools/make_village.py [output-folder]

Writes under content/package/ (or the given folder):
    maps/village.tmx                 30 x 20 tiles, layers "bg", "obj" and the collision layer "hit"
    maps/forest.tmx                  the forest north of the village, 20 x 15 tiles, the same layers
    maps/tilesets/village.tsx        the tileset, with the tile properties the field reads
    maps/tilesets/village.png        its picture: 8 x 2 tiles of 32 pixels
    image/<name>.png                 walking sheets: 2 columns of steps, rows down, up, left, right
    image/<object>.png               single pictures of objects that stand on the map (16 x 16)

Only the standard library is used; pictures are drawn with make_pictures.py's canvas.
"""

import base64
import os
import struct
import sys
import zlib

from make_pictures import CLEAR, Canvas, png_bytes, write_file

TILE = 32
COLUMNS = 8
MAP_WIDTH = 30
MAP_HEIGHT = 20
FOREST_WIDTH = 20
FOREST_HEIGHT = 15

# Local tile ids of the tileset; a layer holds them plus 1 (the tileset's first id).
GRASS, FLOWERS, ROAD, WATER, STONE, MUD, TREE, BUSH = range(8)
WALL, ROOF, DOOR, WELL, FENCE, SIGN, HIT, PLAIN = range(8, 16)

# Tile properties: "footsteps" entries are separated by "$"; "event_1" is a command text in
# which "$" stands for a line break.
PROPERTIES = {
    ROAD: {"footsteps": "速さ:8"},
    MUD: {"footsteps": "速さ:5$強制:する"},
    FLOWERS: {"footsteps": "間隔:2"},
    WELL: {"event_1": "#メッセージ:$テキスト:$井水清凉。"},
    SIGN: {"event_1": "#メッセージ:$テキスト:$北边是森林。"},
}

BLOCKING = {WATER, TREE, WALL, ROOF, DOOR, WELL, FENCE, SIGN}


def rgba(r, g, b, a=255):
    return (r, g, b, a)


# ---- tiles ----

def speckled(base, dots, seed):
    canvas = Canvas(TILE, TILE, base)
    for i in range(24):
        x = (seed * 7 + i * 13) % TILE
        y = (seed * 11 + i * 5 + i * i) % TILE
        canvas.put(x, y, dots)
    return canvas


def tile_pictures():
    tiles = [Canvas(TILE, TILE) for _ in range(16)]
    tiles[GRASS] = speckled(rgba(92, 150, 70), rgba(70, 124, 54), 1)
    flowers = speckled(rgba(92, 150, 70), rgba(70, 124, 54), 2)
    for x, y, colour in ((6, 8, rgba(240, 90, 90)), (20, 6, rgba(250, 220, 80)), (12, 22, rgba(240, 240, 255)),
                         (25, 20, rgba(240, 90, 90))):
        flowers.ellipse(x, y, 2.5, 2.5, colour)
    tiles[FLOWERS] = flowers
    tiles[ROAD] = speckled(rgba(186, 160, 112), rgba(160, 134, 92), 3)
    water = Canvas(TILE, TILE, rgba(60, 110, 190))
    for y in (6, 18, 28):
        water.rect(4 + y % 8, y, 10, 1, rgba(140, 180, 230))
    tiles[WATER] = water
    stone = Canvas(TILE, TILE, rgba(150, 150, 150))
    stone.outline(0, 0, 16, 16, 1, rgba(110, 110, 110))
    stone.outline(16, 16, 16, 16, 1, rgba(110, 110, 110))
    tiles[STONE] = stone
    tiles[MUD] = speckled(rgba(110, 86, 60), rgba(86, 66, 46), 4)
    tree = Canvas(TILE, TILE, rgba(92, 150, 70))
    tree.rect(13, 20, 6, 12, rgba(110, 76, 40))
    tree.ellipse(16, 13, 13, 12, rgba(40, 100, 50))
    tiles[TREE] = tree
    bush = Canvas(TILE, TILE, rgba(92, 150, 70))
    bush.ellipse(16, 20, 12, 9, rgba(50, 120, 60))
    tiles[BUSH] = bush
    wall = Canvas(TILE, TILE, rgba(210, 190, 150))
    for y in range(0, TILE, 8):
        wall.rect(0, y, TILE, 1, rgba(170, 150, 110))
    tiles[WALL] = wall
    roof = Canvas(TILE, TILE, rgba(170, 60, 50))
    for y in range(3, TILE, 6):
        roof.rect(0, y, TILE, 2, rgba(130, 40, 36))
    tiles[ROOF] = roof
    door = Canvas(TILE, TILE, rgba(210, 190, 150))
    door.rect(8, 6, 16, 26, rgba(110, 70, 40))
    door.put(20, 20, rgba(230, 200, 90))
    tiles[DOOR] = door
    well = Canvas(TILE, TILE, rgba(92, 150, 70))
    well.ellipse(16, 18, 13, 11, rgba(130, 130, 130))
    well.ellipse(16, 18, 8, 6, rgba(40, 70, 140))
    tiles[WELL] = well
    fence = Canvas(TILE, TILE)
    for x in (4, 26):
        fence.rect(x, 8, 3, 22, rgba(150, 110, 60))
    fence.rect(0, 12, TILE, 3, rgba(170, 130, 70))
    fence.rect(0, 22, TILE, 3, rgba(170, 130, 70))
    tiles[FENCE] = fence
    sign = Canvas(TILE, TILE)
    sign.rect(14, 16, 4, 16, rgba(120, 80, 40))
    sign.rect(5, 6, 22, 12, rgba(190, 150, 90))
    sign.outline(5, 6, 22, 12, 1, rgba(120, 80, 40))
    tiles[SIGN] = sign
    hit = Canvas(TILE, TILE, rgba(220, 40, 40, 96))
    hit.outline(0, 0, TILE, TILE, 2, rgba(220, 40, 40, 200))
    tiles[HIT] = hit
    tiles[PLAIN] = Canvas(TILE, TILE, rgba(255, 255, 255))
    return tiles


def tileset_picture():
    tiles = tile_pictures()
    sheet = Canvas(COLUMNS * TILE, len(tiles) // COLUMNS * TILE)
    for i, picture in enumerate(tiles):
        sheet.blit(picture, i % COLUMNS * TILE, i // COLUMNS * TILE)
    return sheet


def tileset_text():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<tileset version="1.10" tiledversion="1.10.2" name="village" tilewidth="32" tileheight="32" '
        'tilecount="16" columns="8">',
        ' <image source="village.png" width="256" height="64"/>',
    ]
    for tile_id in sorted(PROPERTIES):
        lines.append(' <tile id="%d">' % tile_id)
        lines.append('  <properties>')
        for name, value in PROPERTIES[tile_id].items():
            lines.append('   <property name="%s" value="%s"/>' % (name, value))
        lines.append('  </properties>')
        lines.append(' </tile>')
    lines += ['</tileset>', '']
    return "\n".join(lines)


# ---- the map ----

def village_layers():
    """The bg, obj and hit layers as lists of local ids (None for no tile), rows from the top."""
    bg = [[GRASS] * MAP_WIDTH for _ in range(MAP_HEIGHT)]
    obj = [[None] * MAP_WIDTH for _ in range(MAP_HEIGHT)]

    # A road from the west edge to the east edge along row 7, with a branch north at column 14.
    for x in range(MAP_WIDTH):
        bg[7][x] = ROAD
    for y in range(0, 7):
        bg[y][14] = ROAD
    # Stone square in front of the elder's house, a pond with muddy banks in the south-east.
    for y in range(3, 6):
        for x in range(3, 9):
            bg[y][x] = STONE
    for y in range(12, 18):
        for x in range(19, 27):
            bg[y][x] = MUD
    for y in range(13, 17):
        for x in range(20, 26):
            bg[y][x] = WATER
    for x, y in ((2, 10), (3, 10), (4, 11), (10, 12), (11, 12), (16, 3), (17, 4), (8, 15), (9, 15)):
        bg[y][x] = FLOWERS

    # The elder's house (roof over wall, a door) north of the square, a second house in the east.
    for left, top in ((7, 0), (22, 2)):
        for x in range(left, left + 5):
            obj[top][x] = ROOF
            obj[top + 1][x] = ROOF
            obj[top + 2][x] = WALL
        obj[top + 2][left + 2] = DOOR
    obj[4][12] = WELL
    obj[8][16] = SIGN
    # Forest edge along the north and the west, fence around the pond.
    for x in range(MAP_WIDTH):
        if x not in range(7, 12) and x != 14:
            obj[0][x] = TREE
    for y in range(9, MAP_HEIGHT):
        obj[y][0] = TREE
    for x in range(18, 28):
        obj[11][x] = FENCE
    for x, y in ((6, 10), (12, 16), (27, 9), (15, 18), (2, 14)):
        obj[y][x] = BUSH

    return bg, obj, hit_layer(bg, obj)


def forest_layers():
    """The forest: a path from the village at the south edge up to the bandit's clearing in the
    north, a branch east to his chest, a muddy stretch that slows every walker, a spring in the
    west and trees all around."""
    width, height = FOREST_WIDTH, FOREST_HEIGHT
    bg = [[GRASS] * width for _ in range(height)]
    obj = [[None] * width for _ in range(height)]
    for y in range(2, height):
        bg[y][10] = ROAD
    for x in range(10, 18):
        bg[7][x] = ROAD
    for y in range(9, 12):
        for x in range(8, 13):
            bg[y][x] = MUD
    for y in range(4, 7):
        for x in range(2, 5):
            bg[y][x] = WATER
    for x, y in ((6, 3), (7, 4), (13, 11), (14, 12), (5, 12), (16, 4)):
        bg[y][x] = FLOWERS
    for x in range(width):
        obj[0][x] = TREE
        if x != 10:
            obj[height - 1][x] = TREE
    for y in range(height):
        obj[y][0] = TREE
        obj[y][width - 1] = TREE
    for x, y in ((3, 9), (15, 10), (6, 13), (14, 3), (17, 12), (12, 4)):
        obj[y][x] = TREE
    for x, y in ((7, 7), (13, 9), (4, 11)):
        obj[y][x] = BUSH
    return bg, obj, hit_layer(bg, obj)


def hit_layer(bg, obj):
    return [[HIT if bg[y][x] in BLOCKING or obj[y][x] in BLOCKING else None for x in range(len(bg[0]))]
            for y in range(len(bg))]


def gids(layer):
    return [0 if tile is None else tile + 1 for row in layer for tile in row]


def csv_data(layer):
    ids = gids(layer)
    width = len(layer[0])
    rows = [",".join(str(i) for i in ids[y * width:(y + 1) * width]) for y in range(len(layer))]
    return '  <data encoding="csv">\n' + ",\n".join(rows) + "\n</data>"


def zlib_data(layer):
    packed = b"".join(struct.pack("<I", i) for i in gids(layer))
    text = base64.b64encode(zlib.compress(packed, 9)).decode("ascii")
    return '  <data encoding="base64" compression="zlib">\n   ' + text + "\n  </data>"


def map_text(layers):
    bg, obj, hit = layers
    width, height = len(bg[0]), len(bg)
    layer = ' <layer id="%d" name="%s" width="' + str(width) + '" height="' + str(height) + '"%s>\n%s\n </layer>'
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
        'width="%d" height="%d" tilewidth="32" tileheight="32" infinite="0" nextlayerid="4" nextobjectid="1">'
        % (width, height),
        ' <tileset firstgid="1" source="tilesets/village.tsx"/>',
        layer % (1, "bg", "", csv_data(bg)),
        layer % (2, "obj", "", csv_data(obj)),
        layer % (3, "hit", ' visible="0" opacity="0.5"', zlib_data(hit)),
        '</map>',
        '',
    ])


# ---- walking sheets ----

def character_frame(facing, step, body, hair):
    """One 32 x 32 frame: facing 0 down, 1 up, 2 left, 3 right; step 0 or 1 moves the feet."""
    frame = Canvas(TILE, TILE)
    skin = rgba(240, 204, 170)
    dark = rgba(40, 30, 30)
    # Feet alternate with the step.
    left_foot, right_foot = (2, 0) if step == 0 else (0, 2)
    frame.rect(11, 27 - left_foot, 4, 4, dark)
    frame.rect(17, 27 - right_foot, 4, 4, dark)
    frame.rect(9, 16, 14, 12, body)
    frame.ellipse(16, 10, 8, 8, skin)
    if facing == 1:
        frame.ellipse(16, 9, 8, 7, hair)
    else:
        frame.rect(8, 2, 16, 5, hair)
        eyes = {0: (12, 19), 2: (10, 15), 3: (17, 22)}[facing]
        for x in eyes:
            frame.rect(x, 11, 2, 2, dark)
    return frame


def walking_sheet(body, hair):
    sheet = Canvas(2 * TILE, 4 * TILE, CLEAR)
    for facing in range(4):
        for step in range(2):
            sheet.blit(character_frame(facing, step, body, hair), step * TILE, facing * TILE)
    return sheet


SHEETS = {
    "hero": (rgba(60, 90, 180), rgba(90, 60, 30)),
    "mage": (rgba(130, 60, 160), rgba(230, 200, 90)),
    "warrior": (rgba(150, 150, 160), rgba(40, 40, 40)),
    "elder": (rgba(120, 100, 70), rgba(230, 230, 230)),
    "child": (rgba(220, 120, 60), rgba(60, 40, 20)),
    "traveler": (rgba(70, 140, 110), rgba(170, 60, 50)),
    "fairy": (rgba(120, 200, 230), rgba(250, 240, 150)),
    "bandit": (rgba(60, 50, 40), rgba(150, 30, 30)),
    "hermit": (rgba(90, 120, 70), rgba(200, 200, 200)),
}


# ---- talk icons: a speaker's head and shoulders on a light plate, 32 x 32 ----

def talk_icon(body, hair):
    icon = Canvas(TILE, TILE, rgba(235, 231, 215))
    skin = rgba(240, 204, 170)
    dark = rgba(40, 30, 30)
    icon.ellipse(16, 31, 13, 8, body)
    icon.ellipse(16, 15, 10, 10, skin)
    icon.rect(6, 4, 20, 6, hair)
    icon.rect(6, 4, 3, 12, hair)
    icon.rect(23, 4, 3, 12, hair)
    for x in (11, 19):
        icon.rect(x, 14, 2, 3, dark)
    icon.rect(14, 21, 4, 1, dark)
    icon.outline(0, 0, TILE, TILE, 1, rgba(71, 66, 39))
    return icon


TALK_ICONS = ("hero", "traveler")


# ---- objects: single 16 x 16 pictures, shown at twice their size like every event ----

def chest_picture(opened):
    chest = Canvas(16, 16)
    wood, dark, gold = rgba(150, 96, 48), rgba(90, 56, 28), rgba(236, 196, 72)
    chest.rect(1, 7, 14, 8, wood)
    chest.outline(1, 7, 14, 8, 1, dark)
    if opened:
        chest.rect(2, 8, 12, 3, rgba(40, 26, 16))  # the dark inside
        chest.rect(1, 2, 14, 5, wood)  # the lid stands up behind
        chest.outline(1, 2, 14, 5, 1, dark)
    else:
        chest.rect(1, 4, 14, 4, wood)
        chest.outline(1, 4, 14, 4, 1, dark)
        chest.rect(7, 7, 2, 3, gold)
    chest.rect(1, 14, 14, 1, dark)
    return chest


def herb_picture():
    herb = Canvas(16, 16)
    stem, leaf, light = rgba(60, 110, 40), rgba(70, 160, 60), rgba(140, 210, 110)
    herb.rect(7, 6, 2, 9, stem)
    herb.ellipse(5, 7, 3.5, 2, leaf)
    herb.ellipse(11, 5, 3.5, 2, leaf)
    herb.ellipse(8, 2.5, 2, 2.5, light)
    return herb


def gem_picture():
    gem = Canvas(16, 16)
    gem.polygon([(8, 2), (14, 7), (8, 15), (2, 7)], rgba(70, 160, 230))
    gem.polygon([(8, 2), (11, 7), (8, 12), (5, 7)], rgba(150, 210, 250))
    gem.rect(6, 5, 2, 1, rgba(255, 255, 255))
    return gem


def letter_picture():
    """A rain-stained letter, shown in a talk at its own size."""
    letter = Canvas(48, 32)
    paper, ink, stain = rgba(240, 232, 205), rgba(90, 80, 70), rgba(150, 170, 200)
    letter.rect(0, 0, 48, 32, paper)
    letter.outline(0, 0, 48, 32, 1, rgba(170, 150, 110))
    for y in (7, 13, 19, 25):
        letter.rect(6, y, 36 if y != 25 else 20, 2, ink)
    letter.ellipse(32, 20, 9, 7, stain)
    letter.ellipse(12, 10, 5, 4, stain)
    return letter


def talk_title_picture():
    """A small speech bubble beside a talk's title."""
    bubble = Canvas(16, 16)
    colour = rgba(71, 66, 39)
    bubble.ellipse(8, 7, 7, 5.5, colour)
    bubble.polygon([(3, 10), (7, 11), (2, 15)], colour)
    for x in (5, 8, 11):
        bubble.rect(x - 1, 6, 2, 2, rgba(235, 231, 215))
    return bubble


def crystal_picture():
    crystal = Canvas(16, 16)
    crystal.polygon([(8, 1), (13, 6), (11, 15), (5, 15), (3, 6)], rgba(150, 90, 210))
    crystal.polygon([(8, 1), (10, 6), (8, 13), (6, 6)], rgba(210, 170, 250))
    crystal.rect(7, 4, 1, 2, rgba(255, 255, 255))
    crystal.rect(3, 14, 10, 2, rgba(110, 110, 110))  # the stone it stands in
    return crystal


OBJECTS = {
    "chest": lambda: chest_picture(False),
    "chest_open": lambda: chest_picture(True),
    "herb": herb_picture,
    "gem": gem_picture,
    "letter": letter_picture,
    "talk_title": talk_title_picture,
    "crystal": crystal_picture,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "package")
    write_file(os.path.join(folder, "maps", "tilesets", "village.png"), png_bytes(tileset_picture()))
    write_file(os.path.join(folder, "maps", "tilesets", "village.tsx"), tileset_text().encode("utf-8"))
    write_file(os.path.join(folder, "maps", "village.tmx"), map_text(village_layers()).encode("utf-8"))
    write_file(os.path.join(folder, "maps", "forest.tmx"), map_text(forest_layers()).encode("utf-8"))
    for name, (body, hair) in SHEETS.items():
        write_file(os.path.join(folder, "image", name + ".png"), png_bytes(walking_sheet(body, hair)))
    for name in TALK_ICONS:
        write_file(os.path.join(folder, "image", "talk_" + name + ".png"), png_bytes(talk_icon(*SHEETS[name])))
    for name, draw in OBJECTS.items():
        write_file(os.path.join(folder, "image", name + ".png"), png_bytes(draw()))


if __name__ == "__main__":
    main()

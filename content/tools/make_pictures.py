#!/usr/bin/env python3
"""Draws the sample game's placeholder pictures and its menu sprite atlas.

Writes PNG files and the atlas plist under content/package/. Only the standard library is used
(PNG is written with zlib and struct), so the pictures can be regenerated anywhere:

    python3 content/tools/make_pictures.py [output-folder]

Everything is drawn in white or light tones where the game tints the picture itself (frames,
icons, tiles), and in colour where it is shown as it is (title, splash).
"""

import math
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
ATLAS_WIDTH = 512


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = list(colour)

    def get(self, x, y):
        return tuple(self.pixels[y * self.width + x])

    def fill_where(self, inside, colour):
        """Paints every pixel whose centre satisfies inside(x, y)."""
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, colour)

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, colour)

    def outline(self, x, y, w, h, thickness, colour):
        self.rect(x, y, w, thickness, colour)
        self.rect(x, y + h - thickness, w, thickness, colour)
        self.rect(x, y, thickness, h, colour)
        self.rect(x + w - thickness, y, thickness, h, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self.fill_where(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour)

    def ring(self, cx, cy, r, thickness, colour):
        self.fill_where(lambda x, y: r - thickness <= math.hypot(x - cx, y - cy) <= r, colour)

    def polygon(self, points, colour):
        self.fill_where(lambda x, y: inside_polygon(points, x, y), colour)

    def blit(self, other, left, top):
        """Draws another canvas over this one; its transparent pixels leave this one showing."""
        for y in range(other.height):
            for x in range(other.width):
                if other.get(x, y)[3]:
                    self.put(left + x, top + y, other.get(x, y))


def inside_polygon(points, x, y):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def png_bytes(canvas):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = bytearray()
    for y in range(canvas.height):
        rows.append(0)  # no filter
        for x in range(canvas.width):
            rows.extend(canvas.get(x, y))
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


# ---- menu atlas frames ----

def window_frame(border):
    canvas = Canvas(32, 32)
    canvas.outline(0, 0, 32, 32, border, WHITE)
    return canvas


def scan_lines(size):
    canvas = Canvas(size, size)
    for y in range(0, size, 2):
        canvas.rect(0, y, size, 1, WHITE)
    return canvas


def net(size, step):
    canvas = Canvas(size, size)
    for i in range(0, size, step):
        canvas.rect(i, 0, 1, size, WHITE)
        canvas.rect(0, i, size, 1, WHITE)
    return canvas


def tile(size):
    canvas = Canvas(size, size)
    canvas.outline(0, 0, size, size, 1, WHITE)
    canvas.rect(2, 2, size - 4, size - 4, (255, 255, 255, 128))
    return canvas


def in_heart(x, y, size):
    # Two circles and a point below them, in a size x size box.
    u, v = x / size, y / size
    r = 0.26
    if math.hypot(u - 0.27, v - 0.32) <= r or math.hypot(u - 0.73, v - 0.32) <= r:
        return True
    return inside_polygon([(0.03, 0.40), (0.97, 0.40), (0.5, 0.95)], u, v)


def heart(quarters, rest=False):
    """A heart whose left `quarters` fourths are drawn; rest=True draws the other fourths."""
    size = 16

    def inside(x, y):
        filled = x < size * quarters / 4
        return in_heart(x, y, size) and filled != rest

    canvas = Canvas(size, size)
    canvas.fill_where(inside, WHITE)
    return canvas


def star(size):
    centre = size / 2
    points = []
    for i in range(10):
        radius = centre if i % 2 == 0 else centre * 0.45
        angle = -math.pi / 2 + i * math.pi / 5
        points.append((centre + radius * math.cos(angle), centre + radius * math.sin(angle)))
    canvas = Canvas(size, size)
    canvas.polygon(points, WHITE)
    return canvas


def triangle(width, height, pointing):
    corners = {
        "down": [(0, 0), (width, 0), (width / 2, height)],
        "up": [(width / 2, 0), (width, height), (0, height)],
        "left": [(width, 0), (width, height), (0, height / 2)],
        "right": [(0, 0), (width, height / 2), (0, height)],
    }[pointing]
    canvas = Canvas(width, height)
    canvas.polygon(corners, WHITE)
    return canvas


def disc(width, height, colour=WHITE):
    canvas = Canvas(width, height)
    canvas.ellipse(width / 2, height / 2, width / 2, height / 2, colour)
    return canvas


def balloon_base():
    canvas = Canvas(32, 36)
    canvas.rect(1, 0, 30, 36, WHITE)
    canvas.rect(0, 1, 32, 34, WHITE)
    return canvas


def speech_body():
    """The body of a speech balloon; its lowest rows stay clear for the pointer piece's tail."""
    canvas = Canvas(32, 36)
    canvas.rect(1, 0, 30, 32, WHITE)
    canvas.rect(0, 1, 32, 30, WHITE)
    return canvas


def speech_pointer():
    """As high as the balloon body, drawn over its middle: the tail under the body."""
    canvas = Canvas(12, 36)
    canvas.blit(triangle(12, 4, "down"), 0, 32)
    return canvas


def badge(size, mark):
    """A round badge with a simple mark cut out of it."""
    canvas = disc(size, size)
    mark(canvas, size)
    return canvas


def question_mark(canvas, size):
    canvas.ring(size / 2, size * 0.38, size * 0.22, size * 0.09, CLEAR)
    canvas.rect(size // 2 - 1, int(size * 0.55), 2, int(size * 0.14), CLEAR)
    canvas.rect(size // 2 - 1, int(size * 0.75), 2, 2, CLEAR)


def exclamation_mark(canvas, size):
    canvas.rect(size // 2 - 1, int(size * 0.2), 3, int(size * 0.42), CLEAR)
    canvas.rect(size // 2 - 1, int(size * 0.72), 3, 3, CLEAR)


def cross_mark(canvas, size):
    canvas.fill_where(lambda x, y: abs(abs(x - size / 2) - abs(y - size / 2)) < 1.5
                      and abs(x - size / 2) < size * 0.25, CLEAR)


# Each menu icon is a light rounded plate with its own simple glyph, so icons tell apart at a glance.
def icon(glyph):
    size = 40
    canvas = Canvas(size, size)
    canvas.rect(2, 0, size - 4, size, (255, 255, 255, 64))
    canvas.rect(0, 2, size, size - 4, (255, 255, 255, 64))
    glyph(canvas, size)
    return canvas


def glyph_bars(count):
    def draw(canvas, size):
        for i in range(count):
            canvas.rect(10, 10 + i * 8, size - 20, 4, WHITE)
    return draw


def glyph_cross(canvas, size):
    canvas.fill_where(lambda x, y: abs(abs(x - 20) - abs(y - 20)) < 2.5 and abs(x - 20) < 11, WHITE)


def glyph_person(canvas, size):
    canvas.ellipse(20, 13, 6, 6, WHITE)
    canvas.ellipse(20, 30, 10, 8, WHITE)


def glyph_bag(canvas, size):
    canvas.rect(10, 16, 20, 16, WHITE)
    canvas.ring(20, 16, 6, 2, WHITE)


def glyph_star(canvas, size):
    canvas.blit(star(24), 8, 8)


def glyph_floppy(canvas, size):
    canvas.rect(10, 8, 20, 24, WHITE)
    canvas.rect(14, 8, 12, 8, CLEAR)
    canvas.rect(13, 22, 14, 8, CLEAR)


def glyph_arrow(pointing):
    def draw(canvas, size):
        canvas.blit(triangle(20, 20, pointing), 10, 10)
    return draw


def glyph_map(canvas, size):
    canvas.polygon([(8, 10), (20, 6), (32, 10), (32, 32), (20, 28), (8, 32)], WHITE)
    canvas.rect(19, 6, 2, 22, CLEAR)


def glyph_sword(canvas, size):
    canvas.polygon([(18, 6), (22, 6), (22, 26), (18, 26)], WHITE)
    canvas.rect(12, 26, 16, 3, WHITE)
    canvas.rect(18, 29, 4, 6, WHITE)


def glyph_flag(canvas, size):
    canvas.rect(11, 7, 3, 27, WHITE)
    canvas.polygon([(14, 8), (31, 13), (14, 19)], WHITE)


def glyph_capsule(canvas, size):
    canvas.ellipse(20, 20, 11, 11, WHITE)
    canvas.rect(9, 19, 22, 2, CLEAR)


def glyph_dots(canvas, size):
    for x in (11, 20, 29):
        canvas.ellipse(x, 20, 3, 3, WHITE)


def glyph_ring(canvas, size):
    canvas.ring(20, 20, 11, 3, WHITE)


def glyph_info(canvas, size):
    canvas.ring(20, 20, 12, 2, WHITE)
    canvas.rect(19, 17, 3, 10, WHITE)
    canvas.rect(19, 12, 3, 3, WHITE)


def glyph_note(canvas, size):
    canvas.ellipse(15, 28, 5, 4, WHITE)
    canvas.rect(18, 8, 3, 20, WHITE)
    canvas.polygon([(21, 8), (30, 12), (21, 16)], WHITE)


def glyph_house(canvas, size):
    canvas.polygon([(20, 7), (33, 19), (7, 19)], WHITE)
    canvas.rect(11, 19, 18, 13, WHITE)


def glyph_check(canvas, size):
    canvas.fill_where(lambda x, y: (abs(y - (x + 12)) < 2.5 and 10 <= x <= 17)
                      or (abs(y - (46 - x)) < 2.5 and 16 <= x <= 31), WHITE)


def glyph_bin(canvas, size):
    canvas.rect(10, 9, 20, 3, WHITE)
    canvas.rect(12, 13, 16, 19, WHITE)
    canvas.rect(16, 15, 2, 15, CLEAR)
    canvas.rect(22, 15, 2, 15, CLEAR)


def glyph_swap(canvas, size):
    canvas.blit(triangle(10, 14, "left"), 8, 8)
    canvas.rect(17, 13, 14, 4, WHITE)
    canvas.blit(triangle(10, 14, "right"), 22, 18)
    canvas.rect(9, 23, 14, 4, WHITE)


def atlas_frames():
    frames = {
        "frame/1.png": window_frame(4),
        "frame/2.png": window_frame(2),
        "background/line_64x64.png": scan_lines(64),
        "background/net_32x32.png": net(32, 4),
        "background/net_64x64.png": net(64, 8),
        "background/tile_32x32.png": tile(32),
        "menu_rare_star.png": star(12),
        "menu_rare_star2.png": star(16),
        "balloon/base.png": speech_body(),
        "balloon/center.png": speech_pointer(),
        "talk/balloon_left.png": triangle(8, 8, "left"),
        "message_next.png": triangle(12, 8, "down"),
        "facility_arrow.png": triangle(16, 16, "up"),
        "page_pick.png": triangle(8, 8, "down"),
        "page_dot.png": disc(8, 8),
        "facility_point.png": disc(16, 16),
        "event_shadow.png": disc(24, 8),
        "equip_spot.png": disc(40, 24),
        "cell_question.png": badge(16, question_mark),
        "gacha_hatena.png": badge(24, question_mark),
        "gacha_exclamation.png": badge(24, exclamation_mark),
        "window_close.png": badge(24, cross_mark),
        "cell_balloon2.png": balloon_base(),
        "quest_gauge_frame.png": gauge_frame(),
        "cursor.png": cursor(),
        "smart_title_icon_back.png": rounded_plate(56, WHITE),
        "smart_title_icon_frame.png": rounded_ring(56),
        "smart_title_icon_badge.png": disc(16, 16),
    }
    for quarters in range(1, 5):
        frames["life/%dof4.png" % quarters] = heart(quarters)
        frames["life/%dof4_r.png" % quarters] = heart(quarters, rest=True)
    icons = {
        "menu_exit.png": glyph_cross,
        "menu_menu.png": glyph_bars(3),
        "menu_status.png": glyph_person,
        "menu_item.png": glyph_bag,
        "menu_achievement.png": glyph_star,
        "menu_save.png": glyph_floppy,
        "menu_simple_save.png": glyph_floppy,
        "menu_simple_load.png": glyph_arrow("up"),
        "menu_overallmap.png": glyph_map,
        "menu_equip.png": glyph_sword,
        "menu_quest.png": glyph_flag,
        "menu_gacha.png": glyph_capsule,
        "menu_backlog.png": glyph_bars(2),
        "menu_event.png": glyph_dots,
        "menu_info.png": glyph_info,
        "menu_music.png": glyph_note,
        "menu_title.png": glyph_house,
        "menu_all_check.png": glyph_check,
        "menu_battle_cancel.png": glyph_arrow("left"),
        "menu_reset_location.png": glyph_ring,
        "menu_reload.png": glyph_arrow("right"),
        "menu_trash.png": glyph_bin,
        "menu_change_visual.png": glyph_swap,
        "menu_do_equip.png": glyph_arrow("down"),
        "menu_do_detach.png": glyph_cross,
    }
    for name, glyph in icons.items():
        frames[name] = icon(glyph)
    return frames


def gauge_frame():
    canvas = Canvas(100, 12)
    canvas.outline(0, 0, 100, 12, 2, WHITE)
    return canvas


def cursor():
    canvas = Canvas(32, 32)
    for x, y in ((0, 0), (24, 0), (0, 24), (24, 24)):
        canvas.rect(x, y, 8, 8, WHITE)
    canvas.rect(3, 3, 26, 26, CLEAR)
    canvas.outline(2, 2, 28, 28, 2, WHITE)
    return canvas


def rounded_plate(size, colour):
    canvas = Canvas(size, size)
    r = size / 5
    canvas.fill_where(lambda x, y: math.hypot(max(r - x, 0, x - (size - r)),
                                              max(r - y, 0, y - (size - r))) <= r, colour)
    return canvas


def rounded_ring(size):
    canvas = rounded_plate(size, WHITE)
    inner = rounded_plate(size - 6, CLEAR)
    for y in range(inner.height):
        for x in range(inner.width):
            if inner.get(x, y)[3] == 0 and in_rounded(x, y, size - 6):
                canvas.put(x + 3, y + 3, CLEAR)
    return canvas


def in_rounded(x, y, size):
    r = size / 5
    cx, cy = x + 0.5, y + 0.5
    return math.hypot(max(r - cx, 0, cx - (size - r)), max(r - cy, 0, cy - (size - r))) <= r


def pack(frames, sheet_width, gap=2):
    """Shelf packing, tallest first; returns the placements and the sheet height (a power of 2)."""
    order = sorted(frames, key=lambda name: (-frames[name].height, -frames[name].width, name))
    placements = {}
    x = y = shelf_height = 0
    for name in order:
        picture = frames[name]
        if x + picture.width > sheet_width:
            x, y, shelf_height = 0, y + shelf_height + gap, 0
        placements[name] = (x, y)
        x += picture.width + gap
        shelf_height = max(shelf_height, picture.height)
    height = 1
    while height < y + shelf_height:
        height *= 2
    return placements, height


def plist_text(frames, placements, texture_name):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '<dict>',
        '    <key>frames</key>',
        '    <dict>',
    ]
    for name in sorted(frames):
        w, h = frames[name].width, frames[name].height
        x, y = placements[name]
        lines += [
            '        <key>%s</key>' % name,
            '        <dict>',
            '            <key>frame</key>',
            '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
            '            <key>offset</key>',
            '            <string>{0,0}</string>',
            '            <key>rotated</key>',
            '            <false/>',
            '            <key>sourceSize</key>',
            '            <string>{%d,%d}</string>' % (w, h),
            '        </dict>',
        ]
    lines += [
        '    </dict>',
        '    <key>metadata</key>',
        '    <dict>',
        '        <key>format</key>',
        '        <integer>2</integer>',
        '        <key>textureFileName</key>',
        '        <string>%s</string>' % texture_name,
        '    </dict>',
        '</dict>',
        '</plist>',
        '',
    ]
    return "\n".join(lines)


def write_atlas(folder):
    frames = atlas_frames()
    placements, height = pack(frames, ATLAS_WIDTH)
    sheet = Canvas(ATLAS_WIDTH, height)
    for name, (x, y) in placements.items():
        sheet.blit(frames[name], x, y)
    atlas_folder = os.path.join(folder, "SYSTEM", "image", "textureatlas")
    write_file(os.path.join(atlas_folder, "menu1.png"), png_bytes(sheet))
    write_file(os.path.join(atlas_folder, "menu1.plist"),
               plist_text(frames, placements, "menu1.png").encode("utf-8"))


# ---- pictures shown as files ----

def title_picture(bands=((38, 52, 86), (58, 84, 128), (96, 132, 168), (150, 180, 196)),
                  ground=(70, 108, 60), hill=(54, 78, 66), moon=(246, 232, 170)):
    # Shown at half scale over the 320 x 480 design area.
    width, height = 640, 960
    canvas = Canvas(width, height)
    for i, (r, g, b) in enumerate(bands):
        canvas.rect(0, i * height // 8, width, height // 8, (r, g, b, 255))
    canvas.rect(0, height // 2, width, height // 2, ground + (255,))
    canvas.ellipse(480, 200, 70, 70, moon + (255,))
    canvas.polygon([(80, 480), (260, 250), (440, 480)], hill + (255,))
    canvas.rect(120, 640, 400, 120, (235, 231, 215, 255))
    canvas.outline(120, 640, 400, 120, 8, (34, 34, 34, 255))
    lettering(canvas, "quenda", 320, 700, 8, (34, 34, 34, 255))
    return canvas


# The game's name on the title's plaque, in letters of 5 x 7 cells: x-height rows 1 to 5, the
# ascender in row 0 and the descender in row 6.
LETTERS = {
    "q": [".....", ".####", "#...#", "#...#", "#...#", ".####", "....#"],
    "u": [".....", "#...#", "#...#", "#...#", "#...#", ".####", "....."],
    "e": [".....", ".###.", "#...#", "#####", "#....", ".####", "....."],
    "n": [".....", "####.", "#...#", "#...#", "#...#", "#...#", "....."],
    "d": ["....#", ".####", "#...#", "#...#", "#...#", ".####", "....."],
    "a": [".....", ".###.", "....#", ".####", "#...#", ".####", "....."],
}


def lettering(canvas, text, centre_x, centre_y, cell, colour):
    """Writes the text centred on the point, a cell of `cell` pixels a dot, one dot between letters."""
    width = (len(text) * 6 - 1) * cell
    left, top = centre_x - width // 2, centre_y - 7 * cell // 2
    for i, letter in enumerate(text):
        for row, dots in enumerate(LETTERS[letter]):
            for column, dot in enumerate(dots):
                if dot == "#":
                    canvas.rect(left + (i * 6 + column) * cell, top + row * cell, cell, cell, colour)


def splash_picture():
    canvas = Canvas(320, 480, (255, 255, 255, 255))
    canvas.ellipse(160, 220, 60, 60, (58, 84, 128, 255))
    canvas.ellipse(160, 220, 30, 30, (255, 255, 255, 255))
    canvas.rect(100, 320, 120, 8, (58, 84, 128, 255))
    return canvas


def loading_picture():
    # A row of two square frames that the waiting displays flip between.
    canvas = Canvas(64, 32)
    for frame in range(2):
        for i in range(3):
            lit = (i + frame) % 2 == 0
            colour = (235, 231, 215, 255) if lit else (235, 231, 215, 96)
            canvas.ellipse(frame * 32 + 8 + i * 8, 16, 3, 3, colour)
    return canvas


def share_icon(colour, glyph):
    canvas = rounded_plate(48, colour)
    glyph(canvas)
    return canvas


def bird(canvas):
    canvas.ellipse(24, 26, 12, 9, WHITE)
    canvas.ellipse(32, 18, 5, 5, WHITE)
    canvas.polygon([(36, 16), (42, 17), (36, 20)], WHITE)


def speech(canvas):
    canvas.ellipse(24, 22, 15, 11, WHITE)
    canvas.polygon([(14, 28), (20, 31), (12, 38)], WHITE)


def more_dots(canvas):
    for x in (14, 24, 34):
        canvas.ellipse(x, 24, 3.5, 3.5, WHITE)


def security_gauge_picture():
    canvas = Canvas(120, 22)
    canvas.outline(0, 0, 120, 22, 2, (235, 231, 215, 255))
    canvas.rect(2, 2, 116, 18, (0, 0, 0, 96))
    return canvas


def stamp(colour):
    canvas = Canvas(64, 64)
    canvas.ring(32, 32, 30, 5, colour)
    glyph_check_scaled(canvas, colour)
    return canvas


def glyph_check_scaled(canvas, colour):
    canvas.fill_where(lambda x, y: (abs(y - (x + 16)) < 3.5 and 16 <= x <= 28)
                      or (abs(y - (72 - x)) < 3.5 and 26 <= x <= 48), colour)


def menu_bar_glow():
    canvas = Canvas(64, 16)
    for y in range(16):
        alpha = 255 - abs(y - 8) * 30
        canvas.rect(0, y, 64, 1, (255, 255, 255, max(alpha, 0)))
    return canvas


# ---- sprite sheets: the frame grid and timing are in the file names ----

def sheet(frame_width, frame_height, count, width, draw_frame):
    """Frames left to right, then row by row, on an image `width` pixels wide."""
    per_row = max(1, -(-width // frame_width))
    rows = -(-count // per_row)
    canvas = Canvas(width, rows * frame_height)
    for t in range(count):
        frame = Canvas(frame_width, frame_height)
        draw_frame(frame, t, count)
        canvas.blit(frame, (t % per_row) * frame_width, (t // per_row) * frame_height)
    return canvas


def mascot_frame(canvas, t, count):
    """A round creature that bobs and blinks."""
    bob = round(2 * math.sin(2 * math.pi * t / count))
    canvas.ellipse(16, 19 + bob, 12, 10, (120, 200, 120, 255))
    eye = 1 if t == count - 2 else 3
    for x in (11, 21):
        canvas.ellipse(x, 16 + bob, 2, eye / 2 + 0.5, (34, 34, 34, 255))
    canvas.rect(10, 29, 12, 2, (0, 0, 0, 64))


def coin_frame(canvas, t, count):
    """A coin turning about its upright axis."""
    half_width = max(1.5, 18 * abs(math.cos(math.pi * t / count)))
    canvas.ellipse(24, 24, half_width, 18, (200, 150, 30, 255))
    canvas.ellipse(24, 24, max(1, half_width - 4), 14, (246, 210, 80, 255))


def waiting_frame(canvas, t, count):
    """A mark that sinks and rises."""
    drop = [0, 2, 4, 6, 4, 2][t % 6]
    canvas.blit(triangle(16, 10, "down"), 10, 10 + drop)


def vanish_frame(canvas, t, count):
    """A ring of sparks that spreads and fades as the enemy vanishes."""
    progress = (t + 1) / count
    alpha = round(255 * (1 - progress) ** 0.5)
    radius = 4 + 18 * progress
    for i in range(8):
        angle = i * math.pi / 4 + progress
        x = 24 + radius * math.cos(angle)
        y = 24 + radius * math.sin(angle)
        canvas.ellipse(x, y, 3 - 2 * progress, 3 - 2 * progress, (255, 255, 255, alpha))
    if t < count // 3:
        canvas.ellipse(24, 24, 10 - t, 10 - t, (255, 255, 255, alpha))


def cloud_frame(canvas, t, count):
    """The dust cloud of a scuffle: puffs that swell and shift in turn."""
    puffs = [(20, 28), (32, 20), (44, 28), (26, 34), (38, 34)]
    for i, (x, y) in enumerate(puffs):
        grow = 2 * math.sin(2 * math.pi * (t + i * 2) / count)
        canvas.ellipse(x, y, 10 + grow, 8 + grow, (235, 231, 215, 255))
    for i, (x, y) in enumerate(puffs):
        canvas.ellipse(x - 2, y - 2, 4, 3, (255, 255, 255, 255))


def flash_frame(canvas, t, count):
    """A white burst that flares and dies down over the cloud."""
    reach = [10, 22, 16, 8][t % 4]
    star_points = []
    for i in range(16):
        radius = reach if i % 2 == 0 else reach * 0.35
        angle = i * math.pi / 8
        star_points.append((48 + 2 * radius * math.cos(angle), 24 + radius * math.sin(angle)))
    canvas.polygon(star_points, (255, 255, 255, 255))


def note_frame(canvas, t, count):
    """A music note that sways from side to side: a balloon over a cheerful character."""
    shift = 1 if t % 2 else -1
    colour = (34, 34, 34, 255)
    canvas.ellipse(6 + shift, 12, 3, 2.5, colour)
    canvas.rect(8 + shift, 3, 1, 10, colour)
    canvas.rect(9 + shift, 3, 4, 2, colour)
    canvas.rect(11 + shift, 5, 2, 2, colour)


def sparkle_frame(canvas, t, count):
    """A four-pointed twinkle that swells and dies down: light over the flower field."""
    reach = [2, 4, 7, 5, 3, 1][t % 6]
    glow = (255, 250, 200, 255)
    canvas.polygon([(8, 8 - reach), (9, 7), (8 + reach, 8), (9, 9), (8, 8 + reach), (7, 9), (8 - reach, 8), (7, 7)],
                   glow)
    canvas.rect(7, 7, 2, 2, WHITE)


def sheet_pictures():
    return {
        # Six frames of 0.1 s, looping.
        "image/sparkle_anim_16_16_6_0.1_1.png": sheet(16, 16, 6, 96, sparkle_frame),
        # Two frames of 0.4 s, looping.
        "image/balloon_note_anim_16_16_2_0.4_1.png": sheet(16, 16, 2, 32, note_frame),
        "SYSTEM/image/anim/gacha/pobbo_standby_anim_32_32_11.png": sheet(32, 32, 11, 128, mascot_frame),
        # Wider than its eight frames together: they all stay in the first row.
        "SYSTEM/image/anim/battle/coin_anim_48_48_8_0.04.png": sheet(48, 48, 8, 416, coin_frame),
        "SYSTEM/image/anim/battle/enemy_vanish_anim_48_48_18_0.04.png": sheet(48, 48, 18, 288, vanish_frame),
        "SYSTEM/image/anim/battle/bokaboka_anim_64_48_9_0.1.png": sheet(64, 48, 9, 192, cloud_frame),
        "SYSTEM/image/anim/battle/bokaboka_flash_anim_96_48_4_0.05.png": sheet(96, 48, 4, 384, flash_frame),
        # Exactly one frame wide: one frame a row.
        "SYSTEM/image/anim/talk/wait_anim_36_36_6_0.1_1_[0,0,0,1,1,1,2,2,2,3,3,3,3,4,5].png":
            sheet(36, 36, 6, 36, waiting_frame),
    }


# ---- the painter's easel, her butterflies and her painting ----

def easel_picture():
    easel = Canvas(16, 16)
    wood, canvas_white = (150, 100, 50, 255), (245, 240, 225, 255)
    easel.rect(3, 4, 1, 12, wood)
    easel.rect(12, 4, 1, 12, wood)
    easel.rect(7, 1, 2, 15, wood)
    easel.rect(2, 2, 12, 8, canvas_white)
    easel.outline(2, 2, 12, 8, 1, wood)
    easel.rect(4, 6, 3, 2, (90, 160, 70, 255))
    easel.rect(9, 4, 2, 2, (230, 120, 150, 255))
    return easel


def butterfly_picture():
    butterfly = Canvas(16, 16)
    wing, spot, body = (250, 190, 60, 255), (200, 90, 40, 255), (60, 40, 30, 255)
    for cx in (4.5, 11.5):
        butterfly.ellipse(cx, 6, 3.5, 3.5, wing)
        butterfly.ellipse(cx, 11, 2.5, 2.5, wing)
        butterfly.ellipse(cx, 6, 1.2, 1.2, spot)
    butterfly.rect(7, 3, 2, 11, body)
    return butterfly


def painting_picture():
    """The village as the painter sees it: sky, sun, green hills and a field of flowers, framed."""
    width, height = 200, 150
    painting = Canvas(width, height)
    for y in range(height):
        shade = round(150 + 80 * y / height)
        painting.rect(0, y, width, 1, (120, shade, 250, 255))
    painting.ellipse(160, 34, 16, 16, (255, 220, 90, 255))
    painting.fill_where(lambda x, y: y > 90 + 18 * math.sin(x / 30), (90, 170, 80, 255))
    painting.fill_where(lambda x, y: y > 112 + 10 * math.sin(x / 17 + 1), (60, 140, 60, 255))
    for i in range(40):
        x, y = (i * 37) % (width - 12) + 6, 118 + (i * 13) % 24
        painting.ellipse(x, y, 2, 2, [(240, 120, 160, 255), (250, 230, 90, 255), (255, 255, 255, 255)][i % 3])
    painting.outline(0, 0, width, height, 6, (140, 90, 40, 255))
    painting.outline(6, 6, width - 12, height - 12, 1, (230, 200, 120, 255))
    return painting


# A white dot that fades out from its middle: the particles tint it.
def soft_dot(size):
    canvas = Canvas(size, size)
    middle = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            fade = max(0.0, 1 - math.hypot(x - middle, y - middle) / (size / 2)) ** 1.5
            canvas.put(x, y, (255, 255, 255, int(fade * 255)))
    return canvas


def file_pictures():
    return {
        "image/easel.png": easel_picture(),
        "image/butterfly.png": butterfly_picture(),
        "image/painting.png": painting_picture(),
        "SYSTEM/image/title.png": title_picture(),
        # The look of the title once the first achievement is obtained: the village at night.
        "SYSTEM/image/title_night.png": title_picture(((10, 12, 30), (16, 20, 44), (24, 30, 62), (34, 42, 80)),
                                                      (28, 44, 32), (20, 32, 28), (250, 250, 220)),
        "SYSTEM/image/splash.png": splash_picture(),
        "SYSTEM/image/now_loading.png": loading_picture(),
        "SYSTEM/image/toumei.png": Canvas(32, 32),
        "SYSTEM/image/mask_circle.png": disc(64, 64),
        "SYSTEM/image/security_gauge.png": security_gauge_picture(),
        "SYSTEM/image/comp.png": stamp((200, 40, 40, 255)),
        "SYSTEM/image/comp2.png": stamp((230, 180, 30, 255)),
        "SYSTEM/image/in_menu_bar.png": menu_bar_glow(),
        "SYSTEM/image/icon_twitter.png": share_icon((29, 161, 242, 255), bird),
        "SYSTEM/image/icon_line.png": share_icon((6, 199, 85, 255), speech),
        "SYSTEM/image/icon_more.png": share_icon((128, 128, 128, 255), more_dots),
        "particle/firefly.png": soft_dot(16),
    }


# ---- the gacha: its stage, the background's light frames, the mascot's jump and a banner ----

GACHA_SIZE = (320, 380)
GACHA_FLOOR = 138  # the mascot stands this high above the picture's foot


def gacha_room(canvas):
    """A dim room with a capsule machine on a low stage."""
    width, height = canvas.width, canvas.height
    for y in range(height):
        shade = round(30 + 30 * y / height)
        canvas.rect(0, y, width, 1, (shade, shade - 6, shade + 18, 255))
    canvas.rect(0, height - GACHA_FLOOR, width, GACHA_FLOOR, (70, 52, 40, 255))
    canvas.rect(40, height - GACHA_FLOOR - 6, width - 80, 10, (120, 90, 60, 255))
    canvas.ellipse(width / 2, 70, 46, 46, (200, 220, 240, 255))
    canvas.ellipse(width / 2, 70, 40, 40, (150, 180, 210, 255))
    for i, colour in enumerate(((230, 90, 90, 255), (90, 170, 230, 255), (240, 210, 80, 255), (120, 200, 120, 255))):
        canvas.ellipse(width / 2 - 21 + 14 * i, 84 - 10 * (i % 2), 7, 7, colour)
    canvas.rect(width // 2 - 30, 112, 60, 40, (200, 60, 60, 255))
    canvas.rect(width // 2 - 8, 128, 16, 12, (40, 40, 40, 255))


def gacha_standby():
    canvas = Canvas(*GACHA_SIZE)
    gacha_room(canvas)
    return canvas


def gacha_background(frame):
    """Frames 1 to 4 light the room in steps, 5 to 12 a burst grows, 13 to 23 rays settle."""
    canvas = Canvas(*GACHA_SIZE)
    gacha_room(canvas)
    width, height = canvas.width, canvas.height
    middle = (width / 2, height - GACHA_FLOOR - 40)
    if frame <= 4:
        for i in range(frame):
            canvas.rect(0, height - GACHA_FLOOR - 20 - 40 * i, width, 4, (255, 240, 160, 255))
        return canvas
    if frame <= 12:
        reach = 20 + (frame - 5) * 22
        canvas.ellipse(middle[0], middle[1], reach, reach * 0.8, (255, 250, 210, 255))
        return canvas
    spread = (frame - 12) / 11
    for i in range(12):
        angle = i * math.pi / 6 + spread
        tip = (middle[0] + 400 * math.cos(angle), middle[1] + 400 * math.sin(angle))
        side = (middle[0] + 400 * math.cos(angle + 0.12), middle[1] + 400 * math.sin(angle + 0.12))
        canvas.polygon([middle, tip, side], (255, 230, 120, 255))
    canvas.ellipse(middle[0], middle[1], 50, 40, (255, 255, 230, 255))
    return canvas


def gacha_stage():
    canvas = Canvas(*GACHA_SIZE)
    width, height = canvas.width, canvas.height
    for y in range(height):
        glow = round(80 + 120 * y / height)
        canvas.rect(0, y, width, 1, (glow, 40, glow // 2 + 60, 255))
    canvas.ellipse(width / 2, height - GACHA_FLOOR, 110, 18, (255, 220, 120, 255))
    return canvas


def jump_frame(canvas, t, count):
    """The mascot crouches, leaps out of the top and is gone."""
    if t < 6:
        lift, squash = 0, t
    else:
        lift, squash = min(64, (t - 6) * 4), 0
    if lift >= 64:
        return
    top = 64 - 20 - lift + squash
    canvas.ellipse(16, top + 10, 12, 10 - squash / 2, (120, 200, 120, 255))
    for x in (11, 21):
        canvas.ellipse(x, top + 7, 2, 2, (34, 34, 34, 255))


def gacha_banner():
    canvas = Canvas(240, 126)
    for y in range(126):
        canvas.rect(0, y, 240, 1, (60 + y, 40, 120 + y // 2, 255))
    canvas.outline(0, 0, 240, 126, 4, (255, 206, 16, 255))
    for i, colour in enumerate(((230, 90, 90, 255), (90, 170, 230, 255), (240, 210, 80, 255))):
        canvas.ellipse(60 + 60 * i, 60, 22, 22, colour)
        canvas.rect(38 + 60 * i, 58, 44, 4, (255, 255, 255, 255))
    return canvas


def gacha_page():
    canvas = Canvas(200, 150, (34, 34, 34, 255))
    for i, (rarity, colour) in enumerate(((6, (239, 34, 13, 255)), (5, (255, 206, 16, 255)), (4, (90, 170, 230, 255)))):
        canvas.rect(20, 20 + 40 * i, 20 * rarity, 24, colour)
    return canvas


def costume(body, trim):
    """A small walking sheet of the gacha's costumes: 16 x 16 frames, two steps, four facings."""
    canvas = Canvas(32, 64)
    for row in range(4):
        for step in range(2):
            left, top = step * 16, row * 16
            canvas.ellipse(left + 8, top + 4.5, 3.5, 3.5, (240, 200, 170, 255))
            canvas.rect(left + 4, top + 8, 8, 6, body)
            canvas.rect(left + 4, top + 8, 8, 1, trim)
            canvas.rect(left + 5 + step, top + 14, 2, 2, (60, 40, 30, 255))
            canvas.rect(left + 9 - step, top + 14, 2, 2, (60, 40, 30, 255))
            if row == 0:
                for x in (6, 9):
                    canvas.put(left + x, top + 4, (34, 34, 34, 255))
    return canvas


def gacha_pictures():
    pictures = {
        "image/gacha_cape.png": costume((200, 60, 60, 255), (255, 206, 16, 255)),
        "image/gacha_robe.png": costume((90, 110, 200, 255), (235, 231, 215, 255)),
        "image/gacha_coat.png": costume((90, 160, 90, 255), (150, 100, 50, 255)),
        "image/gacha_smock.png": costume((230, 200, 120, 255), (200, 120, 150, 255)),
        "SYSTEM/image/anim/gacha/standby.png": gacha_standby(),
        "SYSTEM/image/anim/gacha/gacha_background_stage.png": gacha_stage(),
        "SYSTEM/image/anim/gacha/pobbo_jump_anim_32_64_40.png": sheet(32, 64, 40, 320, jump_frame),
        "image/gacha_banner.png": gacha_banner(),
        "image/gacha_page.png": gacha_page(),
    }
    for frame in range(1, 24):
        pictures["SYSTEM/image/anim/gacha/gacha_background/%d.png" % frame] = gacha_background(frame)
    return pictures


# ---- icons of items, equipment, skills and achievements: 16 x 16, shown at twice their size ----

def blade(hilt, steel, length):
    icon = Canvas(16, 16)
    for i in range(length):
        icon.rect(3 + i, 12 - i, 2, 2, steel)
    icon.rect(2, 11, 5, 2, hilt)
    icon.rect(2, 13, 2, 2, hilt)
    return icon


def flask(liquid):
    icon = Canvas(16, 16)
    icon.rect(6, 2, 4, 4, (200, 200, 210, 255))
    icon.ellipse(8, 10, 5, 5, liquid)
    icon.rect(6, 7, 2, 2, (255, 255, 255, 255))
    return icon


def scroll(paper, ribbon):
    icon = Canvas(16, 16)
    icon.rect(3, 4, 10, 9, paper)
    icon.rect(2, 3, 12, 2, (170, 130, 80, 255))
    icon.rect(2, 12, 12, 2, (170, 130, 80, 255))
    icon.rect(7, 4, 2, 9, ribbon)
    return icon


def coin_bag():
    icon = Canvas(16, 16)
    icon.ellipse(8, 10, 6, 5, (170, 120, 60, 255))
    icon.rect(6, 3, 4, 3, (150, 100, 50, 255))
    icon.ellipse(8, 10, 2.5, 2.5, (236, 196, 72, 255))
    return icon


def armour():
    icon = Canvas(16, 16)
    icon.polygon([(3, 3), (13, 3), (12, 14), (4, 14)], (150, 100, 60, 255))
    icon.rect(6, 3, 4, 2, (90, 60, 30, 255))
    icon.rect(4, 8, 8, 1, (110, 70, 40, 255))
    return icon


def wand():
    icon = Canvas(16, 16)
    for i in range(9):
        icon.rect(4 + i, 13 - i, 2, 2, (120, 80, 40, 255))
    icon.ellipse(12, 4, 2.5, 2.5, (230, 90, 60, 255))
    return icon


def stone(colour):
    icon = Canvas(16, 16)
    icon.polygon([(8, 2), (14, 8), (8, 14), (2, 8)], colour)
    icon.rect(6, 6, 2, 2, (255, 255, 255, 255))
    return icon


def medal():
    icon = Canvas(16, 16)
    icon.polygon([(4, 1), (7, 1), (9, 7), (6, 7)], (200, 60, 60, 255))
    icon.polygon([(9, 1), (12, 1), (10, 7), (7, 7)], (60, 90, 200, 255))
    icon.ellipse(8, 11, 4.5, 4.5, (236, 196, 72, 255))
    icon.ellipse(8, 11, 2, 2, (255, 236, 150, 255))
    return icon


def slash_frame(canvas, t, count):
    """A white arc that sweeps across its 32 x 32 frame and fades."""
    alpha = 255 - t * 50
    for i in range(4 + t * 6):
        x, y = 4 + i, 26 - i + (i * i) // 40
        canvas.rect(x, y, 3, 3, (255, 255, 255, alpha))


def inventory_pictures():
    steel = (200, 210, 220, 255)
    return {
        "image/wooden_sword.png": blade((110, 70, 40, 255), (190, 150, 100, 255), 8),
        "image/iron_sword.png": blade((110, 70, 40, 255), steel, 10),
        "image/hero_sword.png": blade((236, 196, 72, 255), (170, 220, 255, 255), 11),
        "image/leather_armor.png": armour(),
        "image/wand.png": wand(),
        "image/antidote.png": flask((90, 190, 110, 255)),
        "image/scroll_return.png": scroll((240, 232, 205, 255), (200, 60, 60, 255)),
        "image/old_map.png": scroll((220, 200, 150, 255), (90, 80, 70, 255)),
        "image/warp_stone.png": stone((120, 200, 230, 255)),
        "image/coin_bag.png": coin_bag(),
        "image/achievement_1.png": medal(),
        "image/slash_icon.png": blade((90, 90, 90, 255), steel, 10),
        "image/slash_anim_32_32_4_0.05.png": sheet(32, 32, 4, 128, slash_frame),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "package")
    write_atlas(folder)
    for name, picture in {**file_pictures(), **sheet_pictures(), **gacha_pictures(), **inventory_pictures()}.items():
        write_file(os.path.join(folder, name), png_bytes(picture))


if __name__ == "__main__":
    main()

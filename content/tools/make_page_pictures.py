#!/usr/bin/env python3
"""Draws the pictures of the sample game's HTML pages: the notice page's banner and the well's
hint picture. Uses the canvas and the PNG writer of make_pictures.py (standard library only):

    python3 content/tools/make_page_pictures.py [output-folder]
"""

import math
import os
import sys

from make_pictures import Canvas, png_bytes, write_file

NIGHT = (16, 24, 48, 255)
DUSK = (58, 84, 128, 255)
GOLD = (255, 206, 16, 255)
STONE = (128, 124, 116, 255)
STONE_DARK = (84, 80, 76, 255)
WOOD = (120, 78, 40, 255)
ROOF = (150, 52, 40, 255)
GRASS = (52, 96, 52, 255)
GRASS_DARK = (36, 70, 40, 255)
WINDOW = (255, 220, 120, 255)


def sky(canvas, top, bottom):
    """A vertical blend from the top colour to the bottom one."""
    for y in range(canvas.height):
        t = y / max(1, canvas.height - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        canvas.rect(0, y, canvas.width, 1, colour)


def house(canvas, left, ground, width, height):
    canvas.rect(left, ground - height, width, height, (200, 184, 150, 255))
    canvas.polygon([(left - 4, ground - height), (left + width / 2, ground - height - width * 0.45),
                    (left + width + 4, ground - height)], ROOF)
    canvas.rect(left + width // 2 - 4, ground - 12, 8, 12, WOOD)
    canvas.rect(left + 4, ground - height + 6, 6, 6, WINDOW)


def notice_banner():
    """The village at dusk under a rising moon, for the notice page's head."""
    canvas = Canvas(300, 86)
    sky(canvas, NIGHT, DUSK)
    canvas.ellipse(246, 22, 12, 12, (250, 240, 200, 255))
    for x, y in ((30, 12), (80, 26), (130, 8), (190, 18), (280, 40), (214, 6)):
        canvas.rect(x, y, 2, 2, (235, 231, 215, 255))
    canvas.fill_where(lambda x, y: y > 62 + 6 * math.sin(x / 40), GRASS_DARK)
    canvas.fill_where(lambda x, y: y > 70 + 4 * math.sin(x / 23 + 1), GRASS)
    house(canvas, 40, 72, 34, 22)
    house(canvas, 96, 74, 26, 18)
    house(canvas, 168, 71, 40, 26)
    canvas.outline(0, 0, 300, 86, 2, GOLD)
    return canvas


def well_picture():
    """The old stone well at night, with its little roof and bucket."""
    canvas = Canvas(120, 96)
    sky(canvas, NIGHT, (34, 48, 82, 255))
    canvas.ellipse(96, 18, 9, 9, (250, 240, 200, 255))
    canvas.rect(0, 80, 120, 16, GRASS_DARK)
    canvas.rect(30, 20, 5, 48, WOOD)
    canvas.rect(85, 20, 5, 48, WOOD)
    canvas.polygon([(22, 24), (60, 6), (98, 24)], ROOF)
    canvas.rect(35, 30, 50, 2, WOOD)
    canvas.rect(59, 32, 2, 18, (200, 190, 160, 255))
    canvas.rect(54, 50, 12, 9, WOOD)
    canvas.rect(24, 60, 72, 26, STONE)
    for row, y in enumerate(range(60, 86, 6)):
        canvas.rect(24, y, 72, 1, STONE_DARK)
        for x in range(24 + (row % 2) * 6, 96, 12):
            canvas.rect(x, y, 1, 6, STONE_DARK)
    canvas.ellipse(60, 60, 36, 5, STONE_DARK)
    canvas.ellipse(60, 60, 30, 3, (8, 10, 20, 255))
    return canvas


def page_pictures():
    return {
        "SYSTEM/html/notice_banner.png": notice_banner(),
        "hint/well.png": well_picture(),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "package")
    for name, picture in page_pictures().items():
        write_file(os.path.join(folder, name), png_bytes(picture))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora from the sample content.

    python3 fuzz/make_corpus.py

Writes under fuzz/corpus/ (each folder replaced whole):
    map_loader/    the sample map and its tileset, and the map saved the other ways the editor
                   saves one: base64 plain or with zlib, gzip or zstd, the tileset embedded, as
                   an image collection, its layers in a group, and as an infinite map of chunks
    plist_atlas/   the sample menu atlas, and a few of its frames in the other three formats
    script_line/   every text of the content database that holds a command or a key, one a file,
                   behind a first byte that picks the shortening width (see script_line_fuzz.cpp)
    web_page/      the sample's HTML pages, and small pages of what they do not show: tables,
                   numbered and nested lists, clipped and repeated backgrounds, preformatted text
    manifest_reader/  the package's manifests, and manifests with archives, escapes, letters
                   beyond ASCII and members of other kinds
    asset_path/    the sample package's file paths, a few to a file, one a line
    version_compare/  pairs of versions, one a line
    zip_unpacker/  small archives (stored, deflated, in folders, empty) made with zipfile

Only the standard library is used, and the "zstd" command for the zstd map.
"""

import base64
import gzip
import hashlib
import os
import plistlib
import shutil
import sqlite3
import struct
import subprocess
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = os.path.join(ROOT, "content", "package")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def fresh_folder(name):
    folder = os.path.join(CORPUS, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))


# ---- maps ----

def read_layers(tmx_text):
    """(name, width, height, ids) of every tile layer, in CSV or base64 with or without zlib."""
    root = ElementTree.fromstring(tmx_text)
    layers = []
    for layer in root.iter("layer"):
        data = layer.find("data")
        if data.get("encoding") == "csv":
            ids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
        else:
            raw = base64.b64decode(data.text.strip())
            raw = zlib.decompress(raw) if data.get("compression") == "zlib" else raw
            ids = list(struct.unpack(f"<{len(raw) // 4}I", raw))
        layers.append((layer.get("name"), int(layer.get("width")), int(layer.get("height")), ids))
    return layers


def base64_data(ids, compression):
    raw = b"".join(struct.pack("<I", i) for i in ids)
    if compression == "zlib":
        raw = zlib.compress(raw, 9)
    elif compression == "gzip":
        raw = gzip.compress(raw, 9, mtime=0)
    elif compression == "zstd":
        raw = subprocess.run(["zstd", "-19", "-c", "-q"], input=raw, check=True, capture_output=True).stdout
    attributes = 'encoding="base64"' + (f' compression="{compression}"' if compression else "")
    return f"<data {attributes}>{base64.b64encode(raw).decode()}</data>"


def map_text(body, width, height, infinite=False):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.10" tiledversion="1.10.2" '
            f'orientation="orthogonal" renderorder="right-down" width="{width}" height="{height}" '
            f'tilewidth="32" tileheight="32" infinite="{1 if infinite else 0}">\n{body}\n</map>\n')


def layer_text(name, width, height, data, attributes=""):
    return f'<layer id="1" name="{name}" width="{width}" height="{height}"{attributes}>{data}</layer>'


def chunked(ids, width, height, size=16):
    chunks = []
    for top in range(0, height, size):
        for left in range(0, width, size):
            rows = [ids[y * width + left:y * width + min(left + size, width)] for y in range(top, min(top + size, height))]
            rows = [row + [0] * (size - len(row)) for row in rows] + [[0] * size] * (size - len(rows))
            text = ",".join(str(i) for row in rows for i in row)
            # The map starts left of the editor's origin, as one painted both ways.
            chunks.append(f'<chunk x="{left - size}" y="{top}" width="{size}" height="{size}">{text}</chunk>')
    return '<data encoding="csv">' + "".join(chunks) + "</data>"


def map_corpus():
    folder = fresh_folder("map_loader")
    with open(os.path.join(PACKAGE, "maps", "village.tmx"), encoding="utf-8") as f:
        village = f.read()
    with open(os.path.join(PACKAGE, "maps", "tilesets", "village.tsx"), encoding="utf-8") as f:
        tsx = f.read()
    write(folder, "village.tmx", village)
    write(folder, "village.tsx", tsx)

    layers = read_layers(village)
    width, height = layers[0][1], layers[0][2]
    external = '<tileset firstgid="1" source="tilesets/village.tsx"/>'
    for compression in ["", "zlib", "gzip", "zstd"]:
        body = external + "".join(layer_text(n, w, h, base64_data(ids, compression)) for n, w, h, ids in layers)
        write(folder, f"base64-{compression or 'plain'}.tmx", map_text(body, width, height))

    embedded = tsx.split("?>", 1)[1].replace("<tileset ", '<tileset firstgid="1" ', 1)
    embedded = embedded.replace('source="village.png"', 'source="tilesets/village.png" trans="ff00ff"')
    body = embedded + "".join(layer_text(n, w, h, base64_data(ids, "zlib")) for n, w, h, ids in layers)
    write(folder, "embedded.tmx", map_text(body, width, height))

    # Each tile a part of the picture, as an image collection holds it.
    tiles = "".join(
        f'<tile id="{i}" x="{i % 8 * 32}" y="{i // 8 * 32}" width="32" height="32">'
        '<image source="tilesets/village.png" width="256" height="64"/></tile>' for i in range(16))
    collection = ('<tileset firstgid="1" name="parts" tilewidth="32" tileheight="32" tilecount="16" columns="0">'
                  '<tileoffset x="0" y="4"/><grid orientation="orthogonal" width="1" height="1"/>' + tiles + "</tileset>")
    body = collection + "".join(layer_text(n, w, h, base64_data(ids, "")) for n, w, h, ids in layers)
    write(folder, "collection.tmx", map_text(body, width, height))

    first, rest = layers[0], layers[1:]
    grouped = "".join(layer_text(n, w, h, base64_data(ids, "gzip"), ' offsetx="4" opacity="0.5"') for n, w, h, ids in rest)
    body = (external + layer_text(first[0], width, height, base64_data(first[3], "")) +
            '<group id="5" name="town" offsety="-8" visible="1">' + grouped +
            '<objectgroup id="6" name="people"/></group>')
    write(folder, "group.tmx", map_text(body, width, height))

    body = external + "".join(layer_text(n, w, h, chunked(ids, w, h)) for n, w, h, ids in layers)
    write(folder, "infinite.tmx", map_text(body, width, height, infinite=True))


# ---- atlases ----

def plist_corpus():
    folder = fresh_folder("plist_atlas")
    source = os.path.join(PACKAGE, "SYSTEM", "image", "textureatlas", "menu1.plist")
    with open(source, "rb") as f:
        atlas = f.read()
    write(folder, "menu1.plist", atlas)

    frames = plistlib.loads(atlas)["frames"]
    some = dict(list(frames.items())[:4])

    def numbers(text):
        return [int(n) for n in text.replace("{", "").replace("}", "").split(",")]

    def variant(fmt, convert):
        doc = {"frames": {name: convert(frame) for name, frame in some.items()},
               "metadata": {"format": fmt, "textureFileName": "menu1.png"}}
        return plistlib.dumps(doc, fmt=plistlib.FMT_XML)

    def format0(frame):
        x, y, w, h = numbers(frame["frame"])
        ox, oy = numbers(frame["offset"])
        sw, sh = numbers(frame["sourceSize"])
        return {"x": x, "y": y, "width": w, "height": h, "offsetX": ox, "offsetY": oy,
                "originalWidth": sw, "originalHeight": sh}

    def format1(frame):
        return {"frame": frame["frame"], "offset": frame["offset"], "sourceSize": frame["sourceSize"]}

    def format3(frame):
        return {"textureRect": frame["frame"], "spriteOffset": frame["offset"],
                "spriteSourceSize": frame["sourceSize"], "textureRotated": frame.get("rotated", False),
                "aliases": ["alias-" + str(len(frame["frame"]))]}

    write(folder, "format0.plist", variant(0, format0))
    write(folder, "format1.plist", variant(1, format1))
    write(folder, "format3.plist", variant(3, format3))


# ---- script lines ----

def script_corpus():
    folder = fresh_folder("script_line")
    db = sqlite3.connect(":memory:")
    with open(os.path.join(ROOT, "content", "schema.sql"), encoding="utf-8") as f:
        db.executescript(f.read())
    sql_folder = os.path.join(ROOT, "content", "sql")
    for name in sorted(os.listdir(sql_folder)):
        with open(os.path.join(sql_folder, name), encoding="utf-8") as f:
            db.executescript(f.read())
    texts = set()
    tables = [row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
    for table in tables:
        for row in db.execute(f"SELECT * FROM {table}"):
            texts.update(v for v in row if isinstance(v, str) and ("#" in v or ":" in v))
    width = bytes([8 + 24])  # shortened to 24 letters
    for text in sorted(texts):
        write(folder, hashlib.sha1(text.encode()).hexdigest()[:16], width + text.encode("utf-8"))


PAGE_SNIPPETS = {
    "table.html": "<table border=1><caption>表</caption><tr><th>名</th><td>值</td></tr>"
                  "<tr><td colspan=2 style='text-align:right'>合计</td></tr></table>",
    "lists.html": "<ol><li>一<ol><li>二</li></ol></li><li>three</li></ol>"
                  "<ul style='list-style: circle'><li>a<ul><li>b</li></ul></li></ul>",
    "boxes.html": "<div style='overflow:hidden;height:30px;border:3px dashed red;"
                  "background:url(notice_banner.png) repeat'>剪<br>切<br>了</div>"
                  "<p style='text-transform:uppercase;text-decoration:underline line-through'>"
                  "<a href='#x'>link</a> <b>粗</b> <i>斜</i> <small>小</small></p>",
    "pre.html": "<pre>  空白\n\t保留  </pre><hr><p id=x style='font-size:40px'>「开」、关。ちょっと</p>",
}


def page_corpus():
    folder = fresh_folder("web_page")
    for name in ("SYSTEM/html/info.html", "hint/well.html"):
        shutil.copy(os.path.join(PACKAGE, name), os.path.join(folder, os.path.basename(name)))
    for name, body in PAGE_SNIPPETS.items():
        write(folder, name, ("<!DOCTYPE html><html><body>" + body + "</body></html>").encode("utf-8"))


# ---- the content updater ----

DIGEST = hashlib.sha256(b"abc").hexdigest()


def manifest_corpus():
    folder = fresh_folder("manifest_reader")
    with open(os.path.join(ROOT, "content", "local.manifest.in"), encoding="utf-8") as f:
        write(folder, "local.manifest", f.read())
    for name in ("project.manifest", "version.manifest"):
        with open(os.path.join(PACKAGE, "update", name), encoding="utf-8") as f:
            write(folder, name, f.read())
    locations = '"versionUrl":"update/version.manifest","manifestUrl":"update/project.manifest","packageUrl":"update/assets/"'
    write(folder, "assets.manifest",
          '{"version":"1.0.0.1",' + locations + ',"assets":{'
          f'"main":{{"size":3,"sha256":"{DIGEST}"}},'
          f'"maps/pack.zip":{{"size":7,"sha256":"{DIGEST}","zip":true,"unpacked":["maps/a.tmx","maps/b/c.png"]}},'
          f'"sound/se.ogg":{{"size":0,"sha256":"{DIGEST.upper()}","zip":"yes"}}}}}}')
    write(folder, "escapes.manifest",
          '{"version":"2","assets":{'
          f'"\\u753b\\u50cf/\\u7d75.png":{{"size":1,"sha256":"{DIGEST}"}},'
          f'"emoji/\\ud83d\\ude00.png":{{"size":2,"sha256":"{DIGEST}"}},'
          f'"a\\"b/c\\\\d":{{"size":3,"sha256":"{DIGEST}"}}}}}}')
    write(folder, "letters.manifest",
          '{"version":"版本 3","assets":{' f'"画像/絵.png":{{"size":1,"sha256":"{DIGEST}"}}}}}}')
    write(folder, "kinds.manifest",
          '{"version":"4","x":[[{"y":null}]],"assets":{"a":{"size":1.5,"sha256":7,"zip":1,"unpacked":{}},'
          f'"b":[1],"c":{{"size":-1}},"d":{{"size":18446744073709551615,"sha256":"{DIGEST}"}}}},"assets":[]}}')
    write(folder, "splash.manifest", '{"version":"1.0.0.1","totalSize":"12 KB","totalSizeF":"true"}')


def asset_path_corpus():
    folder = fresh_folder("asset_path")
    paths = []
    for base, _, names in os.walk(PACKAGE):
        for name in names:
            paths.append(os.path.relpath(os.path.join(base, name), PACKAGE).replace(os.sep, "/"))
    paths.sort()
    for start in range(0, min(len(paths), 60), 6):
        write(folder, f"package{start // 6:02d}", "\n".join(paths[start:start + 6]))
    write(folder, "folder_and_file", "maps\nmaps/a.tmx")
    write(folder, "twice", "a/b\nc\na/b")
    write(folder, "letters", "画像/絵.png\nsound/効果音.ogg")
    write(folder, "long", "/".join(["a" * 200] * 20))


def version_corpus():
    folder = fresh_folder("version_compare")
    pairs = [("1.0.0.0", "1.0.0.1"), ("1.2.10", "1.2.9"), ("2", "1.9.9.9"), (" -1.0", "0"), ("abc", "1"),
             ("", "0.0.0.0"), ("1.2.3.4.5", "1.2.3.4"), ("99999999999.1", "1"), ("1.0", "1.0.0.0")]
    for i, (a, b) in enumerate(pairs):
        write(folder, f"pair{i}", a + "\n" + b)


def zip_bytes(entries, compression):
    import io
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = compression
            archive.writestr(info, data)
    return buffer.getvalue()


def zip_corpus():
    folder = fresh_folder("zip_unpacker")
    entries = [("a.tmx", b"<map/>"), ("tiles/b.png", bytes(range(64)))]
    write(folder, "stored.zip", zip_bytes(entries, zipfile.ZIP_STORED))
    write(folder, "deflated.zip", zip_bytes(entries + [("c.txt", b"text " * 50)], zipfile.ZIP_DEFLATED))
    write(folder, "folder_entry.zip", zip_bytes([("tiles/", b""), ("tiles/d.png", b"d")], zipfile.ZIP_STORED))
    write(folder, "empty.zip", zip_bytes([], zipfile.ZIP_STORED))


if __name__ == "__main__":
    map_corpus()
    plist_corpus()
    script_corpus()
    page_corpus()
    manifest_corpus()
    asset_path_corpus()
    version_corpus()
    zip_corpus()

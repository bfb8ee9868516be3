#!/usr/bin/env python3
"""Writes the binary seed corpora of the fuzz targets (WAV, font, key-value store, replay) into
tests/fuzz/corpus/. The files are committed; run this again only to change them."""
import base64
import json
import math
import os
import sqlite3
import struct
import tempfile

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- WAV ----
def wav(fmt_chunk, data, extra_chunks=b""):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + extra_chunks
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag, channels, rate, bits):
    block = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)


tone = [math.sin(i / 5.0) for i in range(64)]
write("wav", "pcm16_mono.wav", wav(fmt(1, 1, 22050, 16), b"".join(struct.pack("<h", int(s * 32000)) for s in tone)))
write("wav", "pcm8_stereo_list_chunk.wav",
      wav(fmt(1, 2, 8000, 8), bytes(int(128 + 100 * s) for s in tone for _ in range(2)), b"LIST\x04\x00\x00\x00INFO"))
floats = [0.5, float("nan"), float("inf"), -2.0] * 4
write("wav", "float32_nonfinite.wav", wav(fmt(3, 1, 44100, 32), b"".join(struct.pack("<f", s) for s in floats)))
extensible = fmt(0xFFFE, 1, 48000, 24) + struct.pack("<HHI", 22, 24, 4) + struct.pack("<H", 1) + bytes(14)
write("wav", "extensible_pcm24.wav", wav(extensible, b"".join(struct.pack("<i", int(s * 8e6))[:3] for s in tone[:16])))


# ---- TrueType ----
def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def font(glyphs, cmap_pairs, kern_pairs=None):
    """glyphs: list of (advance, glyf bytes); cmap_pairs: [(code point, glyph)]"""
    glyf, loca = b"", []
    for _, g in glyphs:
        loca.append(len(glyf) // 2)
        glyf += g + b"\0" * (len(g) % 2)
    loca.append(len(glyf) // 2)
    n = len(glyphs)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, -200, 800, 800, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhhh" + "H", 0x00010000, 800, -200, 0,
                       max(a for a, _ in glyphs), 0, 0, 800, 1, 0, 0, 0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IH", 0x00005000, n)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a, _ in glyphs)
    segments = sorted(cmap_pairs) + [(0xFFFF, 0)]
    seg2 = 2 * len(segments)
    ends = b"".join(struct.pack(">H", c) for c, _ in segments)
    starts = ends
    deltas = b"".join(struct.pack(">H", (g - c) & 0xFFFF if c != 0xFFFF else 1) for c, g in segments)
    ranges = b"\0\0" * len(segments)
    sub = ends + b"\0\0" + starts + deltas + ranges
    sub = struct.pack(">HHHHHHH", 4, 14 + len(sub), 0, seg2, 2, 0, 0) + sub
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": b"".join(struct.pack(">H", o) for o in loca), b"maxp": maxp}
    if kern_pairs:
        pairs = b"".join(struct.pack(">HHh", l, r, v) for l, r, v in kern_pairs)
        tables[b"kern"] = struct.pack(">HH", 0, 1) + struct.pack(">HHHHHHH", 0, 14 + len(pairs), 1,
                                                                  len(kern_pairs), 6, 0, 0) + pairs
    out = struct.pack(">IHHHH", 0x00010000, len(tables), 16 * 4, 2, len(tables) * 16 - 64)
    offset = 12 + 16 * len(tables)
    directory, blob = b"", b""
    for tag in sorted(tables):
        data = tables[tag]
        directory += tag + struct.pack(">III", table_checksum(data), offset + len(blob), len(data))
        blob += data + b"\0" * (-len(data) % 4)
    return out + directory + blob


def simple_glyph(points):
    """One closed contour of on-curve points."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    g = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys)) + struct.pack(">HH", len(points) - 1, 0)
    g += bytes([0x01] * len(points))
    prev = 0
    for x in xs:
        g += struct.pack(">h", x - prev)
        prev = x
    prev = 0
    for y in ys:
        g += struct.pack(">h", y - prev)
        prev = y
    return g


box = simple_glyph([(50, 0), (50, 700), (450, 700), (450, 0)])
triangle = simple_glyph([(0, 0), (300, 700), (600, 0)])
vee = simple_glyph([(0, 700), (300, 0), (600, 700)])
composite = struct.pack(">hhhhh", -1, 0, 0, 900, 700) + struct.pack(">HHhh", 0x0001 | 0x0002 | 0x0020, 1, 0, 0) + \
    struct.pack(">HHhh", 0x0001 | 0x0002, 2, 300, 0)
write("font", "two_glyphs.ttf", font([(500, box), (600, triangle), (250, b"")], [(0x20, 2), (0x41, 1)]))
write("font", "kerning.ttf", font([(500, box), (600, triangle), (600, vee)], [(0x41, 1), (0x56, 2)], [(1, 2, -80), (2, 1, -60)]))
write("font", "composite.ttf", font([(500, box), (600, triangle), (600, vee), (900, composite)],
                                    [(0x41, 1), (0x56, 2), (0x57, 3)]))


# ---- key-value store ----
def database(statements):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "prefs.sqlite")
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size=512")
        for s in statements:
            db.execute(s)
        db.commit()
        db.execute("VACUUM")
        db.close()
        with open(path, "rb") as f:
            return f.read()


store = database(["CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                  "INSERT INTO prefs VALUES ('playerMoney', 250), ('lang', 'German'), ('DRC', 'x')"])
write("key_value_store", "healthy.sqlite", store)
write("key_value_store", "cut_short.sqlite", store[:700])
write("key_value_store", "other_shape.sqlite", database(["CREATE TABLE prefs (key INTEGER, other BLOB)"]))
write("key_value_store", "view_and_trigger.sqlite", database([
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
    "CREATE TABLE log (k)",
    "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN INSERT INTO log VALUES (new.key); END"]))


# ---- replay ----
def replay_file(header, frames, outcome=None, frame_count=None):
    lines = [json.dumps(header)] + [json.dumps(f) for f in frames]
    if outcome:
        lines.append(json.dumps(outcome))
    body = "\n".join(lines) + "\n"
    # The target makes the check right; the count is what the frames add up to.
    return (body + json.dumps({"type": "end", "frames": frame_count, "check": "0" * 16}) + "\n").encode()


header = {"type": "replay", "format": 1, "build": "fuzz-build", "scene": "Menu", "battle": "Battle_Plains",
          "battleStartFrame": 2, "seed": 7, "date": "2026-05-01", "language": "English", "screen": [1280, 720],
          "maxDeltaTime": 0.333, "headless": True,
          "files": {"skinData.txt": base64.b64encode(b'{"containers":[]}').decode()}}
write("replay", "menu_then_battle.jsonl", replay_file(header, [
    {"dt": 0.025, "n": 2},
    {"dt": 0.025, "input": [["screen_size", 1280, 0, 720, 0, 0], ["pointer_down", 0, 1, 0, 640, 360]]},
    {"dt": 0.025, "input": [["pointer_up", 0, 0, 0, 640, 360], ["key", 44, 1, 0, 0, 0]]}],
    {"type": "outcome", "friendLosses": 1, "enemyLosses": 3, "finished": True, "won": True, "money": 120},
    frame_count=4))
write("replay", "frames_past_total.jsonl", replay_file(dict(header, files={}), [
    {"dt": 0.025, "n": 3}, {"dt": 1e9, "input": [["quit", 0, 1, 0, 0, 0]]}], frame_count=2))
write("replay", "bad_files.jsonl", replay_file(dict(header, files={"../prefs.sqlite": "AAAA", "x": "!!"}), [
    {"dt": 0.0, "input": [["gamepad_axis", 3, 0, -1.5, 1e31, 0]]}], frame_count=1))

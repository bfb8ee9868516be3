#!/usr/bin/env bash
# Makes the game take its own screenshots for the README: each picture is a windowed run under
# Xvfb with an input script that plays the game up to the moment and takes the screenshot itself.
# The pictures go to docs/screenshots/*.png. Usage: scripts/screenshots.sh [WIDTH HEIGHT]
# (default 960 540). TB_GAME names the program (default build/src/app/tank-battle).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${TB_GAME:-$root/build/src/app/tank-battle}
width=${1:-960}
height=${2:-540}
out=$root/docs/screenshots
[[ -x $game ]] || { echo "screenshots: no program at $game (build it first: make)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "screenshots: xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A picture of the battlefield is large as stb writes it (600 KB and more at 960 x 540): it is
# rewritten with a palette of 256 colours chosen by median cut, which keeps it under 300 KB and
# looks the same at README size. Python's standard library only.
shrink() {
  python3 - "$@" <<'PY'
import struct, sys, zlib

def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path + ': not a PNG'
    pos, idat = 8, []
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat.append(body)
        pos += 12 + n
    assert depth == 8 and ctype in (2, 6), path + ': expected 8-bit RGB or RGBA'
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(b''.join(idat))
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride): row[i] = (row[i] + row[i - bpp]) & 255
        elif f == 2:
            for i in range(stride): row[i] = (row[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride): row[i] = (row[i] + ((row[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
        elif f == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row); prev = row
    return w, h, bpp, rows

def median_cut(hist, n):
    boxes = [list(hist.items())]
    while len(boxes) < n:
        best, bi, axis = -1, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2: continue
            for a in range(3):
                vals = [k[a] for k, _ in box]
                spread = (max(vals) - min(vals)) * sum(c for _, c in box) ** 0.5
                if spread > best: best, bi, axis = spread, i, a
        if bi < 0: break
        box = sorted(boxes.pop(bi), key=lambda e: e[0][axis])
        total, acc, cut = sum(c for _, c in box), 0, 1
        for j, (_, c) in enumerate(box):
            acc += c
            if acc * 2 >= total: cut = max(1, min(len(box) - 1, j + 1)); break
        boxes += [box[:cut], box[cut:]]
    return boxes

def quantize(path):
    w, h, bpp, rows = read_png(path)
    hist, keys = {}, []
    for row in rows:
        for x in range(0, w * bpp, bpp):
            k = (row[x] >> 2, row[x + 1] >> 2, row[x + 2] >> 2)
            hist[k] = hist.get(k, 0) + 1
    palette, index = [], {}
    for i, box in enumerate(median_cut(hist, 256)):
        total = sum(c for _, c in box)
        palette.append(tuple(min(255, int(sum(k[a] * c for k, c in box) / total * 4 + 2)) for a in range(3)))
        for k, _ in box: index[k] = i
    out = bytearray()
    for row in rows:
        out.append(0)
        out += bytes(index[(row[x] >> 2, row[x + 1] >> 2, row[x + 2] >> 2)] for x in range(0, w * bpp, bpp))
    def chunk(kind, body): return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 3, 0, 0, 0))
    png += chunk(b'PLTE', b''.join(bytes(c) for c in palette)) + chunk(b'IDAT', zlib.compress(bytes(out), 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)

for p in sys.argv[1:]: quantize(p)
PY
}

# Screen points in scripts are pixels of a 1280 x 720 screen, scaled to the chosen size.
sx() { echo $(( $1 * width / 1280 )); }
sy() { echo $(( $1 * height / 720 )); }

# shot NAME SCENE ACTIONS: runs SCENE with the script's ACTIONS (a JSON list without brackets),
# which end with the screenshot NAME.png; copies the picture to docs/screenshots/NAME.png.
shot() {
  local name=$1 scene=$2 actions=$3
  local data=$work/$name
  mkdir -p "$data"
  printf '{"actions": [%s]}\n' "$actions" > "$work/$name.json"
  echo "screenshots: $name ($scene)"
  SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 ${width}x${height}x24 -nolisten tcp" \
    "$game" --scene "$scene" --width "$width" --height "$height" --seed 3 --date 2026-03-01 \
    --data-dir "$data" --script "$work/$name.json" > "$work/$name.log" 2>&1 ||
    { echo "screenshots: $name failed:" >&2; tail -20 "$work/$name.log" >&2; return 1; }
  [[ -f $data/$name.png ]] || { echo "screenshots: $name: no picture was written" >&2; tail -20 "$work/$name.log" >&2; return 1; }
  cp "$data/$name.png" "$out/$name.png"
  shrink "$out/$name.png"
  echo "screenshots: docs/screenshots/$name.png ($(( $(stat -c %s "$out/$name.png") / 1024 )) KB)"
}

# The menu on the first start: the advert and the calendar closed, the controls card showing.
shot menu Menu '{"at": 2.0, "tap": "Advert_Close"}, {"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 4.5, "screenshot": "menu.png"}, {"at": 5.0, "quit": true}'

# The daily reward calendar as the first start opens it.
shot calendar Menu '{"at": 2.0, "tap": "Advert_Close"}, {"at": 3.5, "screenshot": "calendar.png"}, {"at": 4.0, "quit": true}'

# A battle from the tank camera: the player drives out with the allies.
shot battle Battle_Plains '{"at": 4.5, "key_down": "w"}, {"at": 9.0, "key_up": "w"},
  {"at": 9.5, "screenshot": "battle.png"}, {"at": 10.0, "quit": true}'

# The gun sight held on a locked target.
shot gun_sight Battle_Training "{\"at\": 3.0, \"tap\": [$(sx 640), $(sy 440)]}, {\"at\": 5.0, \"down\": \"Button_Aim\", \"finger\": 1},
  {\"at\": 7.5, \"screenshot\": \"gun_sight.png\"}, {\"at\": 8.0, \"quit\": true}"

# A burning wreck: the locked target shot until it is destroyed.
shot wreck Battle_Training "{\"at\": 3.0, \"tap\": [$(sx 640), $(sy 440)]}, {\"at\": 6.0, \"key_down\": \"f\"},
  {\"at\": 19.0, \"key_up\": \"f\"}, {\"at\": 21.5, \"screenshot\": \"wreck.png\"}, {\"at\": 22.0, \"quit\": true}"

#!/bin/sh
# Makes the reference renderings that the metafile fidelity test compares with.
# Run by hand when the corpus changes; CI only reads the PNGs it leaves in
# tests/metafile-references. Needs inkscape (Debian 12: 1.2.2) and python3.
#
#   scripts/make-metafile-references.sh [corpus folder]
#
# Each file is rendered by Inkscape's EMF/WMF import at the size of its page,
# scaled down so that no side exceeds 400 pixels:
#   inkscape --shell, with this line for each file:
#   file-open:IN;export-area-page;export-dpi:D;export-background-opacity:0;
#   export-filename:OUT;export-do;file-close
# The page of an EMF is its frame (rclFrame, in hundredths of a millimetre); the
# page of a placeable WMF is its box at its units per inch. A WMF without a
# placeable header is given one first, with the window that its records set
# (origin and extent, at 96 units per inch), since Inkscape would otherwise put
# it on an A4 page. Damaged files (emf-corrupted) get no reference.
set -e

root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/../shared/corpora/metafile}
out=$root/tests/metafile-references
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

command -v inkscape >/dev/null || { echo "inkscape is needed" >&2; exit 1; }
mkdir -p "$out"
{
    echo "# Made by scripts/make-metafile-references.sh"
    inkscape --version 2>/dev/null
    python3 --version
} > "$out/VERSIONS"

# One line of Inkscape actions per file, at the dpi that keeps its page within
# 400 pixels.
python3 - "$corpus" "$out" "$tmp" > "$tmp/actions" <<'EOF'
import os, struct, sys
corpus, out, tmp = sys.argv[1:4]

def page(path):
    """The page's longer side in pixels at 96 per inch, and the file to render."""
    d = open(path, 'rb').read()
    if path.lower().endswith('.emf'):
        l, t, r, b = struct.unpack('<4i', d[24:40])
        return max(r - l, b - t) / 2540 * 96, path
    if d[:4] == b'\xd7\xcd\xc6\x9a':
        l, t, r, b, inch = struct.unpack('<4hH', d[6:16])
        return max(abs(r - l), abs(b - t)) / (inch or 96) * 96, path
    org, ext = (0, 0), None
    pos = struct.unpack('<H', d[2:4])[0] * 2
    while pos + 6 <= len(d):
        size, func = struct.unpack('<IH', d[pos:pos + 6])
        if size < 3:
            break
        if func == 0x020B:
            y, x = struct.unpack('<hh', d[pos + 6:pos + 10]); org = (x, y)
        if func == 0x020C:
            y, x = struct.unpack('<hh', d[pos + 6:pos + 10]); ext = (x, y)
            break
        pos += size * 2
    if ext is None:
        return None, None
    l, r = sorted((org[0], org[0] + ext[0]))
    t, b = sorted((org[1], org[1] + ext[1]))
    head = struct.pack('<I5hHI', 0x9AC6CDD7, 0, l, t, r, b, 96, 0)
    check = 0
    for i in range(0, 20, 2):
        check ^= struct.unpack('<H', head[i:i + 2])[0]
    copy = os.path.join(tmp, os.path.basename(path))
    open(copy, 'wb').write(head + struct.pack('<H', check) + d)
    return max(r - l, b - t), copy

for sub in ('emf', 'emf-ea', 'wmf'):
    os.makedirs(os.path.join(out, sub), exist_ok=True)
    for name in sorted(os.listdir(os.path.join(corpus, sub))):
        side, src = page(os.path.join(corpus, sub, name))
        if src is None:
            print(f'{sub}/{name}: no window to size it by; no reference', file=sys.stderr)
            continue
        dpi = min(96.0, 96.0 * 400 / max(side, 1))
        png = os.path.join(out, sub, os.path.splitext(name)[0] + '.png')
        print(f'file-open:{src};export-area-page;export-dpi:{dpi};export-background-opacity:0;'
              f'export-filename:{png};export-do;file-close')
EOF
inkscape --shell < "$tmp/actions" > /dev/null 2>&1

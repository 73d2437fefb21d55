#!/bin/bash
# Checks that no source folder includes a folder above it: each folder of src/
# may include only the folders its row lists. Prints each include that breaks
# the order (file, line, include) and fails if there is one.
#
#   scripts/check-layers.sh [source folder, default src]
set -euo pipefail

src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

# The layers, lowest first: folder, then the folders it may include. A folder
# without a row has no place yet and fails the check.
LAYERS='
picture   picture
document  picture document
output    picture document output
platform  picture document platform
surface   picture document output platform surface
mover     picture document platform mover
print     picture document output platform print
tracklist picture document tracklist
app       picture document output platform surface mover print tracklist app
batch     picture document output batch
'

awk -v layers="$LAYERS" '
BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; i++) {
        k = split(rows[i], f, /[ \t]+/)
        if (k < 1 || f[1] == "") continue
        checked[f[1]] = 1
        allowed[f[1]] = " "
        for (j = 2; j <= k; j++) allowed[f[1]] = allowed[f[1]] f[j] " "
    }
}
FNR == 1 {
    rel = substr(FILENAME, length(srcdir) + 2)
    folder = rel
    sub("/.*", "", folder)
    if (!(folder in checked) && !(folder in unplaced)) {
        printf "%s: folder %s has no row in the layers\n", rel, folder > "/dev/stderr"
        unplaced[folder] = 1
        bad++
    }
}
(folder in checked) && /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
    target = $0
    sub(/^[^"]*"/, "", target)
    inc = target
    sub(/".*/, "", inc)
    sub(/\/.*/, "", target)
    if (index(allowed[folder], " " target " ") == 0) {
        printf "%s:%d: includes \"%s\": %s may include only%s\n", rel, FNR, inc, folder,
            substr(allowed[folder], 1, length(allowed[folder]) - 1) > "/dev/stderr"
        bad++
    }
}
END { exit bad > 0 }
' srcdir="$src" $(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

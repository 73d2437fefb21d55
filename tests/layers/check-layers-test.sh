#!/bin/bash
# The layer check on a small tree: allowed includes pass, an include of a
# higher folder fails and is named with its file and line.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/picture" "$tree/platform" "$tree/app"
printf '#include "picture/b.h"\n#include <QString>\n// #include "app/x.h" is a comment\n' > "$tree/picture/a.cpp"
printf '#pragma once\n#  include "picture/a.h"\n#include "platform/d.h"\n' > "$tree/platform/c.h"
printf '#include "app/x.h"\n#include "platform/c.h"\n' > "$tree/app/main.cpp"
"$check" "$tree" || { echo "allowed includes were refused"; exit 1; }

printf '#pragma once\n\n#include "platform/c.h"\n' > "$tree/picture/up.h"
printf '#include "app/x.h"\n' > "$tree/platform/up.cpp"
if out=$("$check" "$tree" 2>&1); then
    echo "upward includes were let through"
    exit 1
fi
expected='picture/up.h:3: includes "platform/c.h": picture may include only picture
platform/up.cpp:1: includes "app/x.h": platform may include only picture document platform'
[ "$out" = "$expected" ] || { printf 'got:\n%s\nexpected:\n%s\n' "$out" "$expected"; exit 1; }

# A new folder must be given its place.
rm "$tree/picture/up.h" "$tree/platform/up.cpp"
mkdir -p "$tree/extras"
printf '#include "picture/b.h"\n' > "$tree/extras/e.cpp"
if out=$("$check" "$tree" 2>&1); then
    echo "a folder without a place was let through"
    exit 1
fi
[ "$out" = 'extras/e.cpp: folder extras has no row in the layers' ] || { printf 'got:\n%s\n' "$out"; exit 1; }

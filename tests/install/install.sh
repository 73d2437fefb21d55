#!/bin/bash
# Installs the program into a staging folder as a distribution would, checks the
# tree and its desktop files with the desktop's own validators, and builds the
# Debian package of the same tree.
# Usage: install.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
expected="usr/bin/sleevo
usr/bin/sleevo-export
usr/$libdir/sleevo/sleevo-heif.so
usr/$libdir/sleevo/sleevo-jxl.so
usr/$libdir/sleevo/sleevo-svg.so
usr/$libdir/sleevo/sleevo-taglib.so
usr/$libdir/sleevo/sleevo-tiff.so
usr/$libdir/sleevo/sleevo-webp.so
usr/share/applications/app.sleevo.Sleevo.desktop
usr/share/icons/hicolor/scalable/apps/sleevo.svg
usr/share/metainfo/app.sleevo.Sleevo.metainfo.xml
usr/share/mime/packages/sleevo.xml"
tree=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$tree" = "$expected" ] || { echo "installed tree differs:"; diff <(echo "$expected") <(echo "$tree"); exit 1; }
for program in sleevo sleevo-export; do
    [ -x "$root/usr/bin/$program" ] || { echo "$program is not executable"; exit 1; }
done

desktop-file-validate "$root/usr/share/applications/app.sleevo.Sleevo.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/app.sleevo.Sleevo.metainfo.xml"
grep -q '^<svg ' "$root/usr/share/icons/hicolor/scalable/apps/sleevo.svg"

# The mime database built from the installed tree maps a label file to its type.
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1
grep -qx '50:application/x-sleevo-label:\*\.lbl' "$root/usr/share/mime/globs2" \
    || { echo "no glob for *.lbl in the mime database"; exit 1; }
grep -q 'application/x-sleevo-label' "$root/usr/share/mime/types"
if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
    : > "$work/disc.lbl"
    [ "$(XDG_DATA_DIRS=$root/usr/share xdg-mime query filetype "$work/disc.lbl")" = application/x-sleevo-label ]
fi

# The installed program answers its informational options on standard output.
# Read whole first: grep -q would close the pipe early and fail the pipeline.
version=$("$root/usr/bin/sleevo" --version)
help=$("$root/usr/bin/sleevo" --help)
echo "$version" | grep -qx 'Sleevo [0-9.]*'
echo "$help" | grep -q '^Usage: sleevo \[FILE\]'

# The installed sleevo-export needs no display: a Mini Case at 144 pixels per inch.
printf '[type]\ntype=3\n[textline]\ncount=1\n[textline0]\ntext=Side A\n' > "$work/case.lbl"
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$root/usr/bin/sleevo-export" --ppi 144 "$work/case.lbl" "$work/case.png")
[ "$(identify -format '%m %wx%h' "$work/case.png")" = "PNG 453x453" ] \
    || { echo "sleevo-export wrote no 453 x 453 PNG"; exit 1; }

# The installed program finds its modules in the installed tree: a WebP background.
/usr/bin/convert -size 453x453 xc:'#ff0000' "$work/red.png"
cwebp -quiet -lossless "$work/red.png" -o "$work/red.webp"
printf '[type]\ntype=1\n[background]\nvisible=1\nimage=%s\nleft=0\ntop=0\nwidth=453\nheight=453\nautosize=0\nstretch=1\n' \
    "$work/red.webp" > "$work/webp.lbl"
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$root/usr/bin/sleevo-export" "$work/webp.lbl" "$work/webp.png")
[ "$(convert "$work/webp.png" -format '%[hex:p{200,200}]' info: | cut -c1-6)" = FF0000 ] \
    || { echo "the installed program did not draw the WebP background"; exit 1; }

# make deb: the package holds the installed tree and depends on runtime libraries.
(cd "$work" && cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/deb/sleevo_*.deb)
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort)
[ "$listed" = "$expected" ] || { echo "package contents differ:"; diff <(echo "$expected") <(echo "$listed"); exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'libqt6widgets6' || { echo "no Qt runtime dependency"; exit 1; }
for library in libtag1v5 libwebp7 libheif1 libtiff6 libjxl0.7 libqt6svg6; do
    echo "$depends" | grep -q "$library" || { echo "the modules' $library is not a dependency"; exit 1; }
done
if echo "$depends" | grep -q -- '-dev'; then echo "depends on a development package"; exit 1; fi
# The label-template library is recommended, not required: the built-in sheets serve without it.
[ "$(dpkg-deb -f "$deb" Recommends)" = "glabels-data" ] || { echo "the template library is not recommended"; exit 1; }
echo "installed tree, desktop files and package are in order"

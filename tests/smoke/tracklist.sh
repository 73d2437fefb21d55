#!/bin/bash
# In the real window: a CUE sheet dragged from another program onto the window
# adds its track list, one Ctrl+Z takes all of it away; `sleevo album.cue`
# starts with the list on the label; and a folder of tagged music with an
# embedded cover brings the cover as the label's background with the tracks.
#   tracklist.sh SLEEVO DRAGSOURCE MAKEALBUM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
begin_test "$@"
dragsource=$2
makealbum=$3
# Embedded covers are kept in the user's data folder.
export XDG_DATA_HOME=$work/data

album_cue "$work/album.cue"

# ink: the darkest grey across the top of the disc, where the heading goes.
ink() {
    screenshot "$work/$1.png"
    darkest "$work/$1.png" $((X + 46 + 146)) $((Y + 113 + 60)) 160 50
}

start_program "$1"
wait_window '^Sleevo - \[new\]$'
main=$WID
before=$(ink before)

drop_on_label "$work/album.cue"
dropped=$(ink dropped)
kill "$source_pid"

xdotool windowfocus --sync "$main"
xdotool key ctrl+z
sleep 0.5
undone=$(ink undone)
title_undone=$(xdotool getwindowname "$main")
echo "ink before $before, after the drop $dropped, after Ctrl+Z $undone ($title_undone)"
[ "$before" -gt 200 ] || { echo "the label was not empty"; exit 1; }
[ "$dropped" -lt 100 ] || { echo "the drop added no items"; exit 1; }
[ "$undone" -gt 200 ] && [ "$title_undone" = "Sleevo - [new]" ] \
    || { echo "one Ctrl+Z did not take the list away"; exit 1; }
# Nothing left to save: Exit asks nothing.
click_at 503 70
wait_exit 10

# Named on the command line: the window starts with the list.
QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 "$1" "$work/album.cue" &
PROGRAM_PID=$!
wait_window '^Sleevo - \[new\*\]$'
started=$(ink started)
echo "started with album.cue: ink $started"
[ "$started" -lt 100 ] || { echo "sleevo album.cue started without the list"; exit 1; }
exit_without_saving

# A folder of tagged FLAC files with an embedded cover: the cover fills the
# label, the tracks are items over it.
"$makealbum" "$work/Day" ffffa0
start_program "$1"
wait_window '^Sleevo - \[new\]$'
drop_on_label "$work/Day"
kill "$source_pid"
covered=$(ink covered)
background=$(pixel "$work/covered.png" $((X + 46 + 226)) $((Y + 113 + 420)))
kept=$(ls "$XDG_DATA_HOME/sleevo/covers")
echo "folder with a cover: background $background, ink $covered, kept $kept"
[ "$background" = FFFFA0 ] || { echo "the cover is not the label's background"; exit 1; }
[ "$covered" -lt 100 ] || { echo "the folder's tracks are not on the label"; exit 1; }
[ "$(echo "$kept" | grep -c '^[0-9a-f]\{64\}\.png$')" = 1 ] || { echo "the cover was not kept once by its hash"; exit 1; }
exit_without_saving

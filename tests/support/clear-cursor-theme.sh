#!/usr/bin/env bash
# Writes a cursor theme named "default" whose every cursor is one transparent pixel, so that a
# screen capture on a headless compositor (which draws the cursor into the image) shows what
# lies under the pointer.   clear-cursor-theme.sh DIRECTORY   (then XCURSOR_PATH=DIRECTORY)
set -eu
dir=$1/default/cursors
rm -rf "$1"
mkdir -p "$dir"
# An Xcursor file: header, one table entry, one 1 x 1 image chunk of nominal size 24, hot spot
# at 0,0, and its one ARGB pixel, all zero.
printf 'Xcur\x10\0\0\0\0\0\1\0\1\0\0\0' > "$dir/default"
printf '\x02\0\xfd\xff\x18\0\0\0\x1c\0\0\0' >> "$dir/default"
printf '\x24\0\0\0\x02\0\xfd\xff\x18\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0' >> "$dir/default"
printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >> "$dir/default"
# The names the compositor, the picker and the toolkit ask for.
for name in left_ptr arrow top_left_arrow crosshair cross tcross pointer hand2 text xterm; do
  ln -s default "$dir/$name"
done
printf '[Icon Theme]\nName=default\n' > "$1/default/index.theme"

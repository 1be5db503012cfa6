#!/usr/bin/env bash
# Builds the palette reader's libFuzzer target with clang (with address and undefined-behaviour
# checks) and runs it for a bounded time, seeded with the palette fixtures. Not part of CI.
#
#   scripts/fuzz.sh [SECONDS]     (default 60)
#
# New inputs that reach new code are kept in build-fuzz/corpus for the next run; a crash
# leaves its input in build-fuzz/ and makes the script fail.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
mkdir -p "$out/corpus"

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 1; }
# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags glib-2.0) \
  "$root/tests/palette/fuzz_palette.cpp" "$root/src/palette/palette_format.cpp" \
  "$root/src/colour.cpp" $(pkg-config --libs glib-2.0) -o "$out/fuzz-palette"

cd "$out"
exec ./fuzz-palette -max_total_time="$seconds" -print_final_stats=1 corpus "$root/tests/data"

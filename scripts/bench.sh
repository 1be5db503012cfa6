#!/usr/bin/env bash
# Builds Huevane with its benchmarks and runs them all, each on a private desktop (Xvfb, D-Bus
# session, openbox), then prints the results as a Markdown table. Every figure is set against
# a reference measured in the same run; times are medians of repeated runs. Takes about five
# minutes, most of it the 100 000 samples of the growth run and the runs under valgrind.
#
#   scripts/bench.sh
set -u
cd "$(dirname "$0")/.."

scripts/install-deps.sh bench || exit 1
build=build-bench
if [ -d "$build" ]; then
  meson setup --reconfigure "$build" -Dbenchmarks=true -Dtests=false >/dev/null || exit 1
else
  meson setup "$build" -Dbenchmarks=true -Dtests=false >/dev/null || exit 1
fi
meson compile -C "$build" >/dev/null || { meson compile -C "$build"; exit 1; }

# Timing without the accessibility bridge: no screen reader listens here.
export NO_AT_BRIDGE=1
program=$build/src/huevane
bench=$build/bench
out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"

run () {
  local name=$1
  shift
  echo "running $name ..." >&2
  scripts/with-desktop.sh "$@" >"$out/$name.txt" 2>&1
  local status=$?
  [ $status -eq 0 ] || echo "$name ended with status $status (see $out/$name.txt)" >&2
}

run sample-cost "$bench/bench-sample-cost" 500 7
run follow "$bench/bench-follow" "$program" 4000 3 5000 15
run startup "$bench/bench-startup" "$program" "$bench/bench-reference-window" 11
run growth "$bench/bench-growth" 100000
G_SLICE=always-malloc G_DEBUG=gc-friendly \
  run memcheck "$bench/bench-session" valgrind --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --suppressions=bench/toolkit.supp --num-callers=40 \
  --log-file="$out/memcheck.log" "$program"
# Instruction counts (callgrind), to tell the program's own code from the toolkit's work: the
# samples of a short sample-cost run, and a start-up to the first frame followed by a quit.
run callgrind-sample valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.sample" \
  '--toggle-collect=sample_colour_at_pointer*' "$bench/bench-sample-cost" 100 2
run callgrind-start "$bench/bench-session" --start-only valgrind --tool=callgrind \
  --callgrind-out-file="$out/callgrind.start" "$program"

# "own total" instructions of a profile: own = those of functions in src/.
own_and_total () {
  callgrind_annotate --threshold=100 "$1" 2>/dev/null | awk '
    /^-- Auto-annotated/ { exit }
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    /\.\.\/src\/.*\[/ { gsub(",", "", $1); own += $1 }
    END { printf "%d %d\n", own, total }'
}
profile_row () {
  local figure=$1 file=$2 calls=$3 unit=$4
  [ -f "$file" ] || { echo "| $figure | not measured | | | — | — |"; return; }
  read -r own total < <(own_and_total "$file")
  awk -v f="$figure" -v o="$own" -v t="$total" -v n="$calls" -v u="$unit" 'BEGIN {
    if (u != "") u = " " u
    printf "| %s | %.0f instructions in the program'\''s own code%s | %.0f instructions in all%s | %.2g %% | — | — |\n",
      f, o / n, u, t / n, u, 100 * o / t }'
}
sample_calls=$(sed -n 's/^sample-cost: \([0-9]*\) calls.*/\1/p' "$out/callgrind-sample.txt" | head -n 1)
sample_profile_row=$(profile_row "Own code's share of a sample (callgrind, for information)" \
  "$out/callgrind.sample" "${sample_calls:-1}" "per sample")
start_profile_row=$(profile_row "Own code's share of start-up to the first frame and quit (callgrind, for information)" \
  "$out/callgrind.start" 1 "")

# The memcheck row, from valgrind's summary of the session.
lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes in \([0-9,]*\) blocks.*/\1 bytes in \2 blocks/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
suppressed=$(sed -n 's/.*suppressed: \([0-9,]*\) bytes in \([0-9,]*\) blocks.*/\1 bytes in \2 blocks/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
session_ok=no
grep -q "session: quit: done" "$out/memcheck.txt" && session_ok=yes
met=no
[ "$session_ok" = yes ] && [ "${lost:-x}" = "0 bytes in 0 blocks" ] && [ "${errors:-x}" = 0 ] && met=yes
memcheck_row="| memcheck over a session (start, type, swatches, sample, save, quit) | definitely lost: ${lost:-?}; ${errors:-?} errors | toolkit's one-time font caches suppressed: ${suppressed:-none} | — | no definite leak in the program | $met |"

echo
echo "| Figure | Measured | Reference | Ratio | Goal | Met |"
echo "|---|---|---|---|---|---|"
cat "$out"/sample-cost.txt "$out"/follow.txt "$out"/startup.txt "$out"/growth.txt | grep '^| '
echo "$memcheck_row"
echo "$sample_profile_row"
echo "$start_profile_row"
echo
echo "Details:"
cat "$out"/sample-cost.txt "$out"/follow.txt "$out"/startup.txt | grep -v '^| '
grep -v '^| ' "$out/growth.txt" | tail -n 1
grep '^session:' "$out/memcheck.txt"

#!/usr/bin/env bash
# Builds Huevane with its benchmarks and runs them all, each on a private desktop (Xvfb, D-Bus
# session, openbox), then prints the results as a Markdown table. Every figure is set against
# a reference measured in the same run; times are medians of repeated runs. The goals are set
# against the floor (bench/floor.h): the same widget tree running just the chain the design
# requires, which no program that follows the design can undercut; the bare read and the
# minimal windows stay beside it for information. Start-up, peak memory and the instruction
# counts are measured twice: from the build without the accessibility bridge, and as users run
# the program, installed into a temporary prefix (its icon in the prefix's icon theme) with the
# accessibility bus up and GTK's bridge loaded, against the floor installed beside it. Prints
# its own time at the end, which depends on the machine and its load (9 min 45 s on a busy
# 15-core machine), most of it the 100 000 samples of the growth run and the runs under
# valgrind. --screens runs only the costs on screens of four sizes (about seven minutes).
#
#   scripts/bench.sh [--screens]
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
. scripts/lib.sh
# shellcheck source=bench-lib.sh
. scripts/bench-lib.sh
screens_only=0
[ "${1:-}" != --screens ] || screens_only=1
started=$SECONDS

scripts/install-deps.sh bench
build="build-bench"
bench_build "$build"

# Timing without the accessibility bridge, unless a run is made as installed (installed_env).
export NO_AT_BRIDGE=1
program=$build/src/huevane
bench=$build/bench
out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"
stage=$(mktemp -d)
at_exit 'rm -rf "$stage"'
installed_prefix="" installed_env=() # set by bench_install
bench_install "$build" "$stage"

# A benchmark that fails says so and leaves its row out; the others still run.
run () { bench_run "$out" "$@" || true; }
profile () { bench_profile "$out" "$@" || true; }

# A sample and following the pointer on screens of four sizes, each set against the smallest:
# program and X server together. The sizes take turns, a fresh desktop each time, each pass
# beginning at another size; a ratio is taken within a pass, so that drift on the machine
# between passes does not enter it, and the median of the passes' ratios is given.
screen_sizes=(1280x1024 1920x1080 3840x2160 7680x2160)
for pass in 0 1 2 3 4; do
  for i in 0 1 2 3; do
    size=${screen_sizes[$(((pass + i) % 4))]}
    echo "running screen-size $size, pass $((pass + 1)) ..." >&2
    echo "screen-pass $pass" >>"$out/screen-size.txt"
    scripts/with-desktop.sh --size "$size" "$bench/bench-screen-size" "$program" 1000 5 3000 3 \
      >>"$out/screen-size.txt" 2>&1 || echo "screen-size $size failed (see $out/screen-size.txt)" >&2
  done
done
# Rows of the figures on each larger screen against the smallest.
screen_rows () {
  awk -v sizes="${screen_sizes[*]}" "$awk_median"'
    function label (s) { sub ("x", " × ", s); return s }
    /^screen-pass / { pass = $2; passes[pass] = 1 }
    /^screen-size / {
      s = $2; sub (":", "", s)
      for (i = 3; i < NF; i += 2) { value[pass, s, $i] = $(i + 1); all[s, $i] = all[s, $i] " " $(i + 1) }
    }
    END {
      n = split (sizes, size, " ")
      base = size[1]
      for (k = 1; k <= 3; k++) {
        if (k == 1) { a = "program_cpu_us"; b = "server_cpu_us" }
        if (k == 2) { a = "follow_program"; b = "follow_server" }
        if (k == 3) { a = "sample_us"; b = "" }
        ra = median (all[base, a]); rb = b == "" ? 0 : median (all[base, b])
        for (i = 2; i <= n; i++) {
          s = size[i]
          ratios = ""
          for (p in passes)
            if ((p, s, a) in value && (p, base, a) in value) {
              num = value[p, s, a] + (b == "" ? 0 : value[p, s, b])
              den = value[p, base, a] + (b == "" ? 0 : value[p, base, b])
              if (den > 0) ratios = ratios " " num / den
            }
          ratio = median (ratios)
          ma = median (all[s, a]); mb = b == "" ? 0 : median (all[s, b])
          if (k == 1)
            printf "| CPU per sample on a %s screen (sample_colour_at_pointer and its frames), program and X server together | %.0f µs (program %.0f, X server %.0f) | %.0f µs on %s (program %.0f, X server %.0f) | %.2f | ≤ 1.05 | %s |\n", label(s), ma + mb, ma, mb, ra + rb, label(base), ra, rb, ratio, ratio <= 1.05 ? "yes" : "no"
          if (k == 2)
            printf "| CPU while following a 1000 events/s stream over two patches on a %s screen, program and X server together | %.1f %% of a core (program %.1f, X server %.1f) | %.1f %% on %s (program %.1f, X server %.1f) | %.2f | ≤ 1.05 | %s |\n", label(s), ma + mb, ma, mb, ra + rb, label(base), ra, rb, ratio, ratio <= 1.05 ? "yes" : "no"
          if (k == 3)
            printf "| Time of a sample call on a %s screen, waiting for the X server (for information) | %.0f µs | %.0f µs on %s | %.2f | — | — |\n", label(s), ma, ra, label(base), ratio
        }
      }
    }' "$out/screen-size.txt"
}
if [ "$screens_only" = 1 ]; then
  echo
  echo "| Figure | Measured | Reference | Ratio | Goal | Met |"
  echo "|---|---|---|---|---|---|"
  screen_rows
  echo
  echo "Details:"
  grep '^screen-size ' "$out/screen-size.txt" || true
  exit 0
fi

run sample-cost "$bench/bench-sample-cost" 500 7
floor=$bench/bench-floor
run follow "$bench/bench-follow" "$program" "$floor" 4000 5 5000 15
run startup "$bench/bench-startup" "$program" "$floor" "$bench/bench-reference-window" 11
run startup-installed "${installed_env[@]}" "$bench/bench-startup" --installed \
  "$installed_prefix/bin/huevane" "$installed_prefix/bin/bench-floor" \
  "$bench/bench-reference-window" 11
run growth "$bench/bench-growth" 100000
G_SLICE=always-malloc G_DEBUG=gc-friendly \
  run memcheck "$bench/bench-session" valgrind --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --suppressions=bench/toolkit.supp --num-callers=40 \
  --log-file="$out/memcheck.log" "$program"
# Instruction counts (scripts/bench-lib.sh): the samples of a short sample-cost run, for the
# program, the floor and the floor with the program's accessible names, and a start-up to the
# first frame followed by a quit, for the program and the floor; then the program and the floor
# as installed, with the accessibility bridge (the samples in the benchmark's process, which
# runs as they do; the start-ups of the installed binaries).
profile sample "$build" sample program
profile floor-sample "$build" sample floor
profile named-sample "$build" sample named
profile start "$build" start "$program"
profile floor-start "$build" floor-start "$floor"
profile installed-sample "$build" sample program "${installed_env[@]}"
profile installed-floor-sample "$build" sample floor "${installed_env[@]}"
profile installed-start "$build" start "$installed_prefix/bin/huevane" \
  "${installed_env[@]}"
profile installed-floor-start "$build" floor-start \
  "$installed_prefix/bin/bench-floor" "${installed_env[@]}"

# Start-up on GNOME Shell, Xwayland started on demand against Wayland: a fresh private GNOME
# desktop for every run, since Xwayland is cold only until its first client.
echo "running gnome-startup ..." >&2
scripts/gnome-startup.sh "$build" 9 >"$out/gnome-startup.txt" 2>&1 \
  || echo "gnome-startup failed (see $out/gnome-startup.txt)" >&2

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
total_of () { bench_total_of "$@"; }
inclusive_of () { bench_inclusive_of "$@"; }
# A row of instruction counts against the floor's: figure, profile name, floor profile name,
# reference text, goal ("≤ R", or "—" for none).
instructions_row () {
  local figure=$1 name=$2 floor_name=$3 reference=$4 goal=$5
  local a b
  if ! a=$(bench_per_call "$out" "$name") || ! b=$(bench_per_call "$out" "$floor_name"); then
    echo "| $figure | not measured | | | $goal | — |"
    return
  fi
  awk -v f="$figure" -v a="$a" -v b="$b" -v r="$reference" -v g="$goal" 'BEGIN {
    ratio = a / b
    limit = g; sub (/^≤ /, "", limit)
    met = g == "—" ? "—" : (ratio <= limit + 0 ? "yes" : "no")
    printf "| %s | %.0f instructions | %.0f instructions (%s) | %.3f | %s | %s |\n",
      f, a, b, r, ratio, g, met }'
}
sample_calls=$(bench_calls_of "$out" sample)
floor_calls=$(bench_calls_of "$out" floor-sample)
named_calls=$(bench_calls_of "$out" named-sample)
instruction_rows=$(
  instructions_row "Per-sample cost in instructions (callgrind)" sample floor-sample "floor" "≤ 1.05"
  instructions_row "Accessible names in instructions per sample: the floor with the program's names (callgrind, for information)" \
    named-sample floor-sample "floor" "—"
  instructions_row "Start-up to the first frame and quit in instructions (callgrind, for information)" \
    start floor-start "floor" "—"
  instructions_row "Per-sample cost in instructions (callgrind), installed, with the accessibility bus" \
    installed-sample installed-floor-sample "floor, installed, with the accessibility bus" "≤ 1.01"
  instructions_row "Start-up to the first frame and quit in instructions (callgrind), installed, with the accessibility bus" \
    installed-start installed-floor-start "floor, installed, with the accessibility bus" "≤ 1.01"
)
# What the program's sample and start-up spend beyond the floor's, by the calls that hold it.
breakdown () {
  [ -f "$out/callgrind.sample" ] && [ -f "$out/callgrind.floor-sample" ] || return 0
  echo "callgrind, instructions per sample inclusive of (program / floor / floor with the program's names):"
  for f in gtk_range_set_value gtk_entry_set_text gtk_editable_delete_text \
    gtk_editable_insert_text gtk_style_context_add_provider gtk_style_context_remove_provider \
    gtk_css_provider_load_from_data XGetImage gtk_widget_get_accessible; do
    awk -v f="$f" -v a="$(inclusive_of "$out/callgrind.sample" "$f")" -v n="${sample_calls:-1}" \
      -v b="$(inclusive_of "$out/callgrind.floor-sample" "$f")" -v m="${floor_calls:-1}" \
      -v c="$(inclusive_of "$out/callgrind.named-sample" "$f")" -v k="${named_calls:-1}" \
      'BEGIN { printf "  %-36s %9.0f / %9.0f / %9.0f  (program %+.0f)\n", f, a / n, b / m, c / k, a / n - b / m }'
  done
  start_breakdown start floor-start ""
  if [ -f "$out/callgrind.installed-sample" ] && [ -f "$out/callgrind.installed-floor-sample" ]; then
    local n m
    n=$(bench_calls_of "$out" installed-sample)
    m=$(bench_calls_of "$out" installed-floor-sample)
    echo "callgrind, installed, with the accessibility bus, instructions per sample inclusive of (program / floor):"
    for f in gtk_range_set_value gtk_entry_set_text gtk_style_context_add_provider \
      gtk_css_provider_load_from_data XGetImage gtk_widget_get_accessible; do
      awk -v f="$f" -v a="$(inclusive_of "$out/callgrind.installed-sample" "$f")" -v n="$n" \
        -v b="$(inclusive_of "$out/callgrind.installed-floor-sample" "$f")" -v m="$m" \
        'BEGIN { printf "  %-36s %9.0f / %9.0f  (program %+.0f)\n", f, a / n, b / m, a / n - b / m }'
    done
  fi
  start_breakdown installed-start installed-floor-start ", installed, with the accessibility bus"
}
# start_breakdown PROFILE FLOOR_PROFILE LABEL: where a start-up's instructions beyond the floor's go.
start_breakdown () {
  local a="$out/callgrind.$1" b="$out/callgrind.$2"
  [ -f "$a" ] && [ -f "$b" ] || return 0
  awk -v label="$3" -v a="$(total_of "$a")" -v b="$(total_of "$b")" \
    -v names="$(inclusive_of "$a" "set_accessible_name")" \
    -v descriptions="$(inclusive_of "$a" "set_accessible_description")" \
    -v icon="$(inclusive_of "$a" "set_window_icon")" \
    -v sizes="$(inclusive_of "$a" "gtk_icon_theme_get_icon_sizes")" \
    -v load="$(inclusive_of "$a" "load_colours")" \
    -v bridge="$(inclusive_of "$a" "atk_bridge_adaptor_init")" \
    -v floor_bridge="$(inclusive_of "$b" "atk_bridge_adaptor_init")" 'BEGIN {
    printf "callgrind, start-up to the first frame and quit%s: program %.0f, floor %.0f instructions (program %+.0f); in the program, set_accessible_name %.0f, set_accessible_description %.0f, set_window_icon %.0f and, when the window is realized, the icon theme'\''s look-up of the icon'\''s sizes (gtk_icon_theme_get_icon_sizes) %.0f, load_colours %.0f; the accessibility bridge'\''s start (atk_bridge_adaptor_init) %.0f in the program, %.0f in the floor\n",
      label, a, b, a - b, names, descriptions, icon, sizes, load, bridge, floor_bridge }'
}
sample_profile_row=$(profile_row "Own code's share of a sample (callgrind, for information)" \
  "$out/callgrind.sample" "${sample_calls:-1}" "per sample")
start_profile_row=$(profile_row "Own code's share of start-up to the first frame and quit (callgrind, for information)" \
  "$out/callgrind.start" 1 "")

# The memcheck row, from valgrind's summary of the session.
lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes in \([0-9,]*\) blocks.*/\1 bytes in \2 blocks/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
suppressed=$(sed -n 's/.*suppressed: \([0-9,]*\) bytes in \([0-9,]*\) blocks.*/\1 bytes in \2 blocks/p' "$out/memcheck.log" 2>/dev/null | tail -n 1)
session_ok=no
! grep -q "session: quit: done" "$out/memcheck.txt" || session_ok=yes
met=no
if [ "$session_ok" = yes ] && [ "${lost:-x}" = "0 bytes in 0 blocks" ] && [ "${errors:-x}" = 0 ]; then
  met=yes
fi
memcheck_row="| memcheck over a session (start, type, swatches, sample, save, quit) | definitely lost: ${lost:-?}; ${errors:-?} errors | toolkit's one-time font caches suppressed: ${suppressed:-none} | — | no definite leak in the program | $met |"

echo
echo "| Figure | Measured | Reference | Ratio | Goal | Met |"
echo "|---|---|---|---|---|---|"
cat "$out"/sample-cost.txt "$out"/follow.txt "$out"/startup.txt "$out"/startup-installed.txt \
  "$out"/gnome-startup.txt "$out"/growth.txt | grep '^| ' || true
screen_rows
echo "$memcheck_row"
echo "$instruction_rows"
echo "$sample_profile_row"
echo "$start_profile_row"
echo
echo "Details:"
cat "$out"/sample-cost.txt "$out"/follow.txt "$out"/startup.txt "$out"/startup-installed.txt \
  "$out"/gnome-startup.txt | grep -v '^| ' || true
grep -v '^| ' "$out/growth.txt" | tail -n 1
grep '^session:' "$out/memcheck.txt" || true
grep '^screen-size ' "$out/screen-size.txt" || true
breakdown
elapsed=$((SECONDS - started))
echo "bench.sh: $((elapsed / 60)) min $((elapsed % 60)) s on $(nproc) cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# shellcheck shell=bash
# Sourced by scripts/bench.sh and scripts/cost.sh: the build with the benchmarks, the program as
# installed, the runs under callgrind and the reading of their profiles, in one place. Every
# function returns non-zero on failure, so that a caller under `set -e` stops there.

# bench_build DIR [SOURCE]: configures DIR (from SOURCE, the current directory unless given)
# with the benchmarks and without the tests, or reconfigures it, and builds it.
bench_build () {
  local dir=$1 source=${2:-.}
  if [ -d "$dir" ]; then
    meson setup --reconfigure "$dir" "$source" -Dbenchmarks=true -Dtests=false >/dev/null || return 1
  else
    meson setup "$dir" "$source" -Dbenchmarks=true -Dtests=false >/dev/null || return 1
  fi
  meson compile -C "$dir" >/dev/null || { meson compile -C "$dir"; return 1; }
}

# bench_install BUILD STAGE: installs BUILD under STAGE as a package does (meson install
# --destdir), with the floor's program beside the program, and brings the icon cache of the
# staged hicolor theme up to date, as an install into a prefix does. Sets installed_prefix to
# the staged prefix, and installed_env to the command that runs a program as it runs installed
# in a desktop session: its data directory first in XDG_DATA_DIRS, so that the icon theme finds
# its icon, and without NO_AT_BRIDGE, so that GTK loads its bridge to the accessibility bus
# (which scripts/with-desktop.sh starts, as every GNOME and KDE session does).
bench_install () {
  local build=$1 stage=$2 binary
  meson install -C "$build" --destdir "$stage" --no-rebuild --quiet >/dev/null || return 1
  binary=$(find "$stage" -path '*/bin/huevane' -type f | head -n 1)
  [ -n "$binary" ] || { echo "bench_install: no bin/huevane under $stage" >&2; return 1; }
  installed_prefix=$(dirname "$(dirname "$binary")")
  install -m 755 "$build/bench/bench-floor" "$installed_prefix/bin/bench-floor" || return 1
  gtk-update-icon-cache --quiet --force --ignore-theme-index \
    "$installed_prefix/share/icons/hicolor" || return 1
  # shellcheck disable=SC2034 # read by the caller
  installed_env=(env -u NO_AT_BRIDGE
    "XDG_DATA_DIRS=$installed_prefix/share:/usr/local/share:/usr/share")
}

# bench_run OUT NAME COMMAND [ARG...]: runs the command on a private desktop, its output in
# OUT/NAME.txt; says so on stderr when it fails.
bench_run () {
  local out=$1 name=$2 status=0
  shift 2
  echo "running $name ..." >&2
  scripts/with-desktop.sh "$@" >"$out/$name.txt" 2>&1 || status=$?
  [ $status -eq 0 ] || echo "$name ended with status $status (see $out/$name.txt)" >&2
  return $status
}

# Instruction counts (callgrind), free of the noise that other work on the machine brings to
# times, and telling the program's own code from the toolkit's work:
#   bench_profile OUT NAME BUILD sample WINDOW [WRAPPER...]
#     the samples of a short sample-cost run on WINDOW (program, floor, or named: the floor with
#     the program's accessible names), built in the benchmark's process;
#   bench_profile OUT NAME BUILD start BINARY [WRAPPER...]
#   bench_profile OUT NAME BUILD floor-start BINARY [WRAPPER...]
#     a start-up of the program's (or the floor's) BINARY to its first frame, followed by a quit.
# The profile is OUT/callgrind.NAME, the run's output OUT/NAME.txt. WRAPPER (such as
# "${installed_env[@]}") goes before the benchmark, inside the desktop.
bench_profile () {
  local out=$1 name=$2 build=$3 kind=$4 target=$5
  shift 5
  local bench=$build/bench
  local profile=(valgrind --tool=callgrind "--callgrind-out-file=$out/callgrind.$name")
  case "$kind" in
    sample)
      local toggle='floor_ref::sample_colour_at_pointer*'
      [ "$target" = program ] && toggle='sample_colour_at_pointer*'
      bench_run "$out" "$name" "$@" "${profile[@]}" "--toggle-collect=$toggle" \
        "$bench/bench-sample-cost" 100 2 "$target" ;;
    start)
      bench_run "$out" "$name" "$@" "$bench/bench-session" --start-only "${profile[@]}" "$target" ;;
    floor-start)
      bench_run "$out" "$name" "$@" "$bench/bench-session" --floor --start-only "${profile[@]}" \
        "$target" ;;
    *)
      echo "bench_profile: unknown kind $kind" >&2
      return 2 ;;
  esac
}

# Instructions of a profile in all.
bench_total_of () {
  callgrind_annotate --threshold=100 "$1" 2>/dev/null |
    awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}

# Instructions of a profile inclusive of one function (the outermost call of it); 0 if none.
bench_inclusive_of () {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null | awk -v f="$2" '
    /^-- Auto-annotated/ { exit }
    index($0, ":" f " [") || index($0, ":" f "(") { gsub(",", "", $1); print $1; exit }' |
    grep . || echo 0
}

# The number of samples that the sample-cost run OUT/NAME.txt made (1 for a start-up).
bench_calls_of () {
  local calls
  calls=$(sed -n 's/^sample-cost: \([0-9]*\) calls.*/\1/p' "$1/$2.txt" 2>/dev/null | head -n 1)
  echo "${calls:-1}"
}

# Instructions per call of the profile OUT/callgrind.NAME: in all, divided by its calls.
bench_per_call () {
  local total
  total=$(bench_total_of "$1/callgrind.$2")
  [ -n "$total" ] || return 1
  awk -v t="$total" -v n="$(bench_calls_of "$1" "$2")" 'BEGIN { printf "%.0f\n", t / n }'
}

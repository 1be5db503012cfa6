# shellcheck shell=bash
# Sourced by the scripts (directly, or through private-session.sh): what more than one of them
# needs, written once. Every script runs under "set -eu": a command that fails ends it, unless
# the script tests the command's status itself (if, &&, ||), and an unset variable is an error.
# The helpers here keep to that: they fail only where they say so.
#
#   at_exit COMMAND          runs COMMAND (a string, evaluated then) when the script ends,
#                            however it ends; see below
#   stop_processes PID...    TERM, up to two seconds' wait, then KILL for those still there
#   alive PID                true while the process runs (an ended, unreaped one is not)
#   $awk_median              the awk function median(list) of a space-separated list

# at_exit COMMAND makes COMMAND the script's exit handler, in place of "trap COMMAND EXIT". It
# runs to its end whatever fails in it (without "set -e"), and the script's exit status stays
# the one it was ending with, which COMMAND finds in exit_status. A handler of "set -e" would
# stop at its first failing command, and one whose last command fails would change the status.
exit_status=0
at_exit () {
  # shellcheck disable=SC2064 # the command is given now and evaluated when the script ends
  trap "exit_status=\$?; set +e; $1; exit \$exit_status" EXIT
}

# alive PID: true while the process exists and has not ended (a process that has ended but is
# not yet reaped by its parent is no longer running).
alive () {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# stop_processes PID... asks the processes to end (TERM), waits for them up to two seconds,
# then kills those still there (KILL: one caught half-way through its start may not yet heed
# TERM), and reaps those that are children of this shell. Always succeeds; processes already
# gone are passed over.
stop_processes () {
  [ $# -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  local pid tries=0
  local -a left
  while :; do
    left=()
    for pid in "$@"; do
      if alive "$pid"; then left+=("$pid"); fi
    done
    [ ${#left[@]} -gt 0 ] && [ $tries -lt 80 ] || break
    tries=$((tries + 1))
    sleep 0.025
  done
  [ ${#left[@]} -eq 0 ] || kill -KILL "${left[@]}" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}

# The median of a list of numbers, for awk programs: awk "$awk_median"' ... median(list) ...'
# with list a string of numbers separated by spaces; 0 for an empty list.
# shellcheck disable=SC2016,SC2034 # awk's own variables; for the scripts that source this
awk_median='
  function median (list,   n, v, i, j, t) {
    n = split (list, v, " ")
    if (n == 0) return 0
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
'

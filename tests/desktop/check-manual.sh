#!/usr/bin/env bash
# Checks the manual page as a Debian package's checks do: formatted by man with groff's
# warnings on, it gives none, and man's index reads its NAME line as "huevane - WHAT IT IS".
#
#   check-manual.sh PAGE
set -eu
page=$1

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "FAIL: formatting the manual page gives warnings:"
  echo "$warnings"
  exit 1
fi
echo "ok: formatted without a warning"

if ! whatis=$(lexgrog "$page") || ! echo "$whatis" | grep -q ': "huevane - .'; then
  echo "FAIL: man's index finds no NAME line \"huevane - ...\": ${whatis:-nothing}"
  exit 1
fi
echo "ok: man's index reads $whatis"

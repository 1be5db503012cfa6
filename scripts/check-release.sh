#!/usr/bin/env bash
# The packager's path, from a clean checkout (run by .ci/run after the test suite):
#  1. meson dist makes the release tarball, then configures, builds and tests it on its own;
#  2. the tarball, unpacked, with git nowhere on PATH, configures with the tests; and with
#     -Dtests=false it configures using no test package, builds, stages with --destdir (which
#     leaves the prefix and its caches alone) and installs into a temporary prefix (no
#     --destdir), after which the prefix holds an icon cache that lists the icon, and a desktop
#     database.
# Needs the packages of scripts/install-deps.sh test. Everything happens in a temporary folder.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step () { printf '%s: [%3d s] %s\n' "${0##*/}" "$SECONDS" "$*"; }
fail () { printf '%s: FAIL: %s\n' "${0##*/}" "$*" >&2; exit 1; }

step "meson dist (the tarball configured, built and tested on its own)"
meson setup "$work/dist-source" >/dev/null
meson dist -C "$work/dist-source" --formats xztar >"$work/dist.log" 2>&1 ||
  { tail -n 60 "$work/dist.log" >&2; fail "meson dist (the last lines of its output are above)"; }
tarball=$(ls "$work"/dist-source/meson-dist/*.tar.xz)
grep -E '^Ok:|^Fail:' "$work/dist.log" | tr -s ' ' | paste -sd ' ' | sed "s|^|$(basename "$tarball"): |"

# A PATH with every program of this one but git.
nogit=$work/path-without-git
mkdir "$nogit"
IFS=: read -ra path_dirs <<<"$PATH"
for d in "${path_dirs[@]}"; do
  for f in "$d"/*; do
    name=${f##*/}
    case "$name" in git | git-*) continue ;; esac
    [ -x "$f" ] && [ ! -e "$nogit/$name" ] && ln -s "$f" "$nogit/$name"
  done
done
! PATH=$nogit command -v git >/dev/null || fail "git is still on the PATH meant to be without it"

mkdir "$work/unpacked"
tar -C "$work/unpacked" -xf "$tarball"
source_dir=$(echo "$work"/unpacked/*)

step "the tarball without git: meson setup with the tests"
PATH=$nogit meson setup "$work/with-tests" "$source_dir" >"$work/setup-tests.log" 2>&1 ||
  { cat "$work/setup-tests.log" >&2; fail "meson setup of the tarball without git"; }

step "the tarball without git: meson setup -Dtests=false, compile, stage with --destdir, install into a prefix"
prefix=$work/prefix
PATH=$nogit meson setup "$work/plain" "$source_dir" -Dtests=false --prefix="$prefix" \
  >"$work/setup.log" 2>&1 || { cat "$work/setup.log" >&2; fail "meson setup without git"; }
PATH=$nogit meson compile -C "$work/plain" >"$work/compile.log" 2>&1 ||
  { cat "$work/compile.log" >&2; fail "meson compile"; }
# Staged first: under --destdir the prefix itself is left alone, caches included.
PATH=$nogit meson install -C "$work/plain" --destdir "$work/stage" >"$work/stage.log" 2>&1 ||
  { cat "$work/stage.log" >&2; fail "meson install --destdir"; }
[ -x "$work/stage$prefix/bin/huevane" ] || fail "meson install --destdir staged no program"
[ ! -e "$prefix" ] || fail "meson install --destdir wrote into the prefix: $(find "$prefix" ! -type d)"
[ -z "$(find "$work/stage" -name '*.cache')" ] || fail "meson install --destdir staged a cache"
PATH=$nogit meson install -C "$work/plain" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "meson install"; }

# Only the program's own dependencies were looked for; none of the test packages'. The build
# reads the window icon's rendered images with gdk-pixbuf, which GTK's development files bring.
deps=$(meson introspect --dependencies "$work/plain" |
  /usr/bin/python3 -c 'import json, sys; print(" ".join(sorted(d["name"] for d in json.load(sys.stdin))))')
for d in $deps; do
  case "$d" in glib-2.0 | gtk+-3.0 | gio-2.0 | x11 | gdk-pixbuf-2.0) ;;
    *) fail "-Dtests=false still uses the dependency $d" ;; esac
done
step "dependencies with -Dtests=false: $deps"

[ -x "$prefix/bin/huevane" ] || fail "no program in $prefix/bin"
# The icon is named by the application id, as the installed desktop entry is.
entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ] ||
  fail "meson install did not install exactly one desktop entry: ${entries[*]}"
app_id=$(basename "${entries[0]}" .desktop)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no icon named $app_id"
cache=$prefix/share/icons/hicolor/icon-theme.cache
[ -s "$cache" ] || fail "meson install made no icon cache ($cache)"
grep -qaF "$app_id" "$cache" || fail "the icon cache does not list the icon $app_id"
[ -f "$prefix/share/applications/mimeinfo.cache" ] ||
  fail "meson install did not update the desktop database (no mimeinfo.cache)"
step "staged: no cache, prefix untouched; installed into the prefix: the program, an icon cache listing $app_id, the desktop database"

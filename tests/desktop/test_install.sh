#!/bin/sh
# Installs the build into a scratch prefix and checks what a desktop user
# gets: the files, the menu entry, the icon, and where the program keeps
# memo.ini when started from the menu and from a terminal.
# Usage: test_install.sh BUILD_DIR
set -eu

build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A blank in the prefix: the entry's Exec and the launcher must quote it.
prefix="$scratch/pre fix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/perpetual-calendar.desktop
launcher=$prefix/libexec/perpetual-calendar/launcher
program=$prefix/bin/perpetual-calendar
window=$prefix/libexec/perpetual-calendar/perpetual-calendar-window
for f in "$program" "$window" "$launcher"; do
  [ -x "$f" ] || fail "$f is not installed as a program"
done
gzip -t "$prefix/share/man/man1/perpetual-calendar.1.gz" 2>/dev/null || fail "the manual page is not installed"
"$program" --version >/dev/null || fail "the installed program does not answer --version"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
grep -qx 'Icon=perpetual-calendar' "$entry" || fail "the menu entry names another icon"

# The PNG's header holds its width and height as 32-bit numbers at bytes 16-23.
for n in 32 64; do
  png=$prefix/share/icons/hicolor/${n}x$n/apps/perpetual-calendar.png
  size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  [ "$size" = "0 0 0 $n 0 0 0 $n" ] || fail "the hicolor PNG for $n x $n has another size (header: $size)"
done
grep -q 'viewBox="0 0 32 32"' "$prefix/share/icons/hicolor/scalable/apps/perpetual-calendar.svg" ||
  fail "the scalable icon is missing or has another frame"

# The command the menu runs: the Exec value with its string escapes undone
# and its field codes dropped; its quoting then reads as sh's.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g; s/ %[fFuUick]//g')

# Waits up to 10 s for FILE to appear.
await() {
  i=0
  while [ ! -e "$1" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  [ -e "$1" ]
}

# The real program, started as the menu starts it and as from a terminal.
home=$scratch/home
mkdir -p "$home" "$scratch/cwd"
(cd "$scratch/cwd" && env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
   sh -c "exec $exec_line" >/dev/null 2>&1) &
pid=$!
await "$home/.local/share/perpetual-calendar/memo.ini" ||
  fail "started from the menu entry, the program made no memo.ini in its data folder"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ ! -e "$scratch/cwd/memo.ini" ] || fail "started from the menu entry, the program wrote memo.ini where it was started"

mkdir -p "$scratch/terminal"
(cd "$scratch/terminal" && HOME="$home" QT_QPA_PLATFORM=offscreen exec "$program" >/dev/null 2>&1) &
pid=$!
await "$scratch/terminal/memo.ini" || fail "started from a terminal, the program made no memo.ini in the current folder"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# The launcher's choice of folder, with a stub in the window program's place
# that tells where it was started and with what. The program is removed
# first, not written over: the kernel may still count the killed process's
# text as in use for a moment after wait, and opening it for writing then fails.
rm -f "$window"
cat >"$window" <<'STUB'
#!/bin/sh
pwd >"$STUB_OUT"
printf '%s\n' "$@" >>"$STUB_OUT"
exit 7
STUB
chmod 755 "$window"

# The installed program finds the window program in libexec, not through PATH.
status=0
(cd "$scratch" && PATH=/nowhere STUB_OUT="$scratch/handoff" "$program" --minimized "two words") || status=$?
[ "$status" = 7 ] || fail "handing off: ended with $status, not the window program's 7"
[ "$(sed -n '2,$p' "$scratch/handoff" 2>/dev/null)" = "$(printf -- '--minimized\ntwo words')" ] ||
  fail "handing off: arguments not passed on"

# name | XDG_DATA_HOME ("-" for unset) | folder expected, relative to the scratch folder
while IFS='|' read -r name xdg expected; do
  h=$scratch/case-$name/home
  mkdir -p "$h"
  out=$scratch/case-$name/out
  status=0
  if [ "$xdg" = - ]; then
    (cd "$scratch" && env -u XDG_DATA_HOME HOME="$h" STUB_OUT="$out" "$launcher" one "two words") || status=$?
  else
    (cd "$scratch" && env XDG_DATA_HOME="$xdg" HOME="$h" STUB_OUT="$out" "$launcher" one "two words") || status=$?
  fi
  want=$scratch/case-$name/$expected
  [ "$status" = 7 ] || fail "$name: the launcher ended with $status, not the program's 7"
  [ "$(sed -n 1p "$out" 2>/dev/null)" = "$want" ] || fail "$name: started in '$(sed -n 1p "$out" 2>/dev/null)', not '$want'"
  [ "$(sed -n '2,$p' "$out" 2>/dev/null)" = "$(printf 'one\ntwo words')" ] || fail "$name: arguments not passed on"
  [ "$(stat -c %a "$want" 2>/dev/null)" = 700 ] || fail "$name: new folder has mode $(stat -c %a "$want" 2>/dev/null), not 700"
done <<CASES
unset|-|home/.local/share/perpetual-calendar
absolute|$scratch/case-absolute/my data|my data/perpetual-calendar
relative|rel/data|home/.local/share/perpetual-calendar
empty||home/.local/share/perpetual-calendar
CASES

# A folder that is already there is used as it is, mode included.
mkdir -p "$scratch/kept/perpetual-calendar"
chmod 755 "$scratch/kept/perpetual-calendar"
(cd / && XDG_DATA_HOME="$scratch/kept" STUB_OUT="$scratch/kept/out" "$launcher") || true
[ "$(sed -n 1p "$scratch/kept/out")" = "$scratch/kept/perpetual-calendar" ] || fail "existing folder: not started in it"
[ "$(stat -c %a "$scratch/kept/perpetual-calendar")" = 755 ] || fail "existing folder: its mode was changed"

# Without a home and without an absolute XDG_DATA_HOME there is no data folder:
# the launcher must stop rather than start the program somewhere else.
if (cd "$scratch" && env -u HOME -u XDG_DATA_HOME STUB_OUT="$scratch/nohome" "$launcher" 2>/dev/null); then
  fail "no HOME: the launcher did not fail"
fi
[ ! -e "$scratch/nohome" ] || fail "no HOME: the program was started"

[ "$failures" = 0 ] || exit 1
echo "install and launcher checks passed"

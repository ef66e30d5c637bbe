#!/bin/sh
# Installs the build into a scratch prefix and turns the start at login on
# and off with the installed program: the entry must start the menu entry's
# launcher, minimised, so that the program finds the same memo.ini; and the
# installation itself starts nothing at login for anyone.
# Usage: test_autostart_install.sh BUILD_DIR
set -eu

build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A blank in the prefix: the entry's Exec must quote it.
prefix="$scratch/pre fix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/perpetual-calendar
launcher=$prefix/libexec/perpetual-calendar/launcher
home=$scratch/home
entry=$home/.config/autostart/perpetual-calendar.desktop
mkdir -p "$home" "$scratch/cwd"

# Nothing for all users: the user turns it on.
if find "$prefix" -path '*autostart*' | grep -q .; then
  fail "the installation holds an autostart entry: $(find "$prefix" -path '*autostart*')"
fi

# With no display at all: the command is answered before any window is made.
run() { (cd "$scratch/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
  HOME="$home" QT_QPA_PLATFORM=xcb "$program" --autostart "$1" >/dev/null 2>&1); }

status=0; run status || status=$?
[ "$status" = 1 ] || fail "status before: $status, not 1 (off)"
run on || fail "--autostart on failed"
[ -f "$entry" ] || fail "no entry at $entry"
desktop-file-validate "$entry" || fail "the entry does not validate"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "\"$launcher\" --minimized" ] ||
  fail "Exec is '$(sed -n 's/^Exec=//p' "$entry")', not the quoted launcher with --minimized"
! grep -q '^Path=' "$entry" || fail "the installed entry sets a folder: the launcher chooses it"
[ "$(sed -n 's/^TryExec=//p' "$entry")" = "$launcher" ] ||
  fail "TryExec is '$(sed -n 's/^TryExec=//p' "$entry")', not the launcher"
status=0; run status || status=$?
[ "$status" = 0 ] || fail "status when on: $status, not 0"
# Without the program it starts, the entry is not told as on.
mv "$launcher" "$launcher.away"
status=0; run status || status=$?
[ "$status" = 3 ] || fail "status with the launcher gone: $status, not 3"
mv "$launcher.away" "$launcher"

# The command the desktop runs at login: the Exec value with its string
# escapes undone; its quoting then reads as sh's.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
# Its reminders are no business of the desktop the test runs in.
(cd "$scratch/cwd" && env -u XDG_DATA_HOME -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR HOME="$home" \
   QT_QPA_PLATFORM=offscreen sh -c "exec $exec_line" >/dev/null 2>&1) &
pid=$!
i=0
while [ ! -e "$home/.local/share/perpetual-calendar/memo.ini" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$home/.local/share/perpetual-calendar/memo.ini" ] ||
  fail "started by the entry, the program made no memo.ini in the menu entry's data folder"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ ! -e "$scratch/cwd/memo.ini" ] || fail "started by the entry, the program wrote memo.ini where it was started"

run off || fail "--autostart off failed"
[ ! -e "$entry" ] || fail "the entry is still there after --autostart off"
status=0; run status || status=$?
[ "$status" = 1 ] || fail "status after: $status, not 1 (off)"

[ "$failures" = 0 ] || exit 1
echo "autostart install checks passed"

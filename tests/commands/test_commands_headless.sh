#!/bin/sh
# The program's commands need no display: even with a platform that would
# need one and no display at all, they run; a file they cannot read ends
# them with exit code 2. memo.ini is the one of the current folder.
set -eu
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf ' \r\n[national]\r\nNew Year,1,1,7\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n' >memo.ini
printf ' \r\n[national]\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n' >empty.ini
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

"$program" --export-ics out.ics >/dev/null
grep -q '^SUMMARY:New Year' out.ics
"$program" --import-ics out.ics --file empty.ini >/dev/null
grep -q '^New Year,1,1,7' empty.ini
"$program" --print-year 2024 --pdf year.pdf >/dev/null 2>&1
head -c 5 year.pdf | grep -q '%PDF-'

status=0
"$program" --export-ics out.ics --file missing.ini 2>/dev/null || status=$?
if [ "$status" -ne 2 ]; then
  echo "export from a missing memo.ini: exit code $status, not 2"
  exit 1
fi

#!/usr/bin/env bash
# scan_once must give the start-up scan's lines for the date it is given,
# read from a Windows-1251 file, and refuse what is not a date of the calendar.
# Usage: test_scan_once.sh SCAN_ONCE
set -u
scan=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# "Рождество" and "Именины" in Windows-1251.
xmas=$'\xd0\xee\xe6\xe4\xe5\xf1\xf2\xe2\xee'
nameday=$'\xc8\xec\xe5\xed\xe8\xed\xfb'
printf '%s\r\n' "Header" " " "[national]" "$xmas,7,1,7" "NewYear,1,1," "Third,3,1,7" "End [national]" \
    " " "[personal]" "$nameday,7,1,1990,7" "End [personal]" " " "[week]" "Full" "End [week]" >"$dir/memo.ini"

# date | expected lines
cases=(
    "2024-01-01|6 дней до: Рождество.;2 дней до: Third.;6 дней до: Именины!"
    "2024-01-07|Сегодня: Рождество.;Сегодня: Именины."
    "2024-12-30|4 дней до: Third.;"
    "2024-06-15|"
)
for c in "${cases[@]}"; do
    day=${c%%|*}
    expected=$(tr ';' '\n' <<<"${c#*|}" | sed '/^$/d')
    if ! actual=$("$scan" "$dir/memo.ini" "$day") || [ "$actual" != "$expected" ]; then
        echo "FAIL $day: expected [$expected], got [$actual]"
        failed=1
    fi
done

# arguments | exit status
refused=(
    "|2"
    "$dir/memo.ini|2"
    "$dir/memo.ini 2023-02-29|2"
    "$dir/memo.ini 2024-1-01|2"
    "$dir/memo.ini 1899-12-31|2"
    "$dir/memo.ini 2024-01-01 extra|2"
    "$dir/missing.ini 2024-01-01|1"
)
for c in "${refused[@]}"; do
    read -r -a args <<<"${c%|*}"
    "$scan" "${args[@]}" >/dev/null 2>&1
    status=$?
    if [ "$status" != "${c##*|}" ]; then
        echo "FAIL [${c%|*}]: exit $status, expected ${c##*|}"
        failed=1
    fi
done
exit $failed

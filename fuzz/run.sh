#!/bin/sh
# Runs every fuzz target for a set time, one after the other, and prints what
# each did. Inputs that crash or break a check are saved in fuzz/crashes/<target>/;
# the corpus grows in <build dir>/corpus/<target>/ (fuzz/corpus holds the seeds).
# Usage: fuzz/run.sh <build dir> <seconds per target>   (from the top folder)
set -u
build=$1
seconds=$2
failed=0
table=""
for source in fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    mkdir -p "$build/corpus/$target" "fuzz/crashes/$target"
    log="$build/$target.log"
    dict=fuzz/$target.dict
    [ -f "$dict" ] || dict=fuzz/memo.dict
    echo "== $target: $seconds s"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 -len_control=0 -dict="$dict" \
        -print_final_stats=1 -artifact_prefix="fuzz/crashes/$target/" \
        "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1
    status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(ls "$build/corpus/$target" | wc -l)
    edges=$(sed -n 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*cov: \([0-9]*\).*/\1/p' "$log")
    if [ "$status" -eq 0 ]; then
        result="0 crashes"
    else
        result="FAILED (exit $status), see $log"
        failed=1
        grep -E "check failed|ERROR: |SUMMARY: |artifact" "$log" | head -n 5
    fi
    table="$table$(printf '%-20s %6s s %11s execs %7s execs/s %5s edges %5s inputs  %s' \
        "$target" "$seconds" "${execs:-?}" "${rate:-?}" "${edges:-?}" "$corpus" "$result")
"
done
echo
printf '%s' "$table"
exit "$failed"

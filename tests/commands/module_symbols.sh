#!/bin/bash
# The commands module runs on the window program's own code: no function,
# vtable or type information of the project is defined both in the program
# and in the module, and every one the module calls the program exports.
# Usage: module_symbols.sh PROGRAM MODULE
set -euo pipefail
program=$1
module=$2
project() { grep -E '^_Z[A-Z]*N[KVRO]*2pc' | sort -u || true; }
# A function the program defines strongly (T, not an inline one, which every
# unit using it may emit) must not be defined at all in the module, where
# its own symbols are local.
strong() { nm --defined-only --extern-only "$1" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | project; }
any() { nm --defined-only "$1" | awk '$2 ~ /^[TtWwVvDdBbRr]$/ { print $3 }' | project; }
both=$(comm -12 <(strong "$program") <(any "$module"))
if [ -n "$both" ]; then
    echo "defined both in the program and in the module:" >&2
    echo "$both" | c++filt >&2
    exit 1
fi
missing=$(comm -23 <(nm -D --undefined-only "$module" | awk '{ print $2 }' | project) \
                   <(nm -D --defined-only "$program" | awk '{ print $3 }' | project))
if [ -n "$missing" ]; then
    echo "called by the module, not exported by the program:" >&2
    echo "$missing" | c++filt >&2
    exit 1
fi
# And it does call the program's code.
test -n "$(nm -D --undefined-only "$module" | awk '{ print $2 }' | project)"

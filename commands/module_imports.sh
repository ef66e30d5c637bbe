#!/bin/sh
# Writes the linker options of a program that loads the commands module: for
# each of the project's symbols the module leaves undefined, pull it in
# (-u) and export it (--dynamic-list), and nothing more.
# Usage: module_imports.sh MODULE OUTPUT
set -eu
module=$1
out=$2
symbols=$(nm -D --undefined-only "$module" | awk '{ print $2 }' | grep -E '^_Z[A-Z]*N[KVRO]*2pc' | sort -u)
{
    echo '{'
    for s in $symbols; do echo "  $s;"; done
    echo '};'
} >"$out.list.tmp"
{
    for s in $symbols; do echo "-Wl,-u,$s"; done
    echo "-Wl,--dynamic-list=$out.list"
} >"$out.tmp"
mv "$out.list.tmp" "$out.list"
mv "$out.tmp" "$out"

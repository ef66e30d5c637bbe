#!/bin/sh
# What a plain start of the window program must not pay for: QtPrintSupport
# and libical (the commands' module loads them), and <iostream>'s static
# set-up, which builds the C++ locale.
#   window_start_probe.sh WINDOW_PROGRAM
set -u
program=$1
status=0
if readelf -d "$program" | grep -E 'NEEDED.*(libQt6PrintSupport|libical)'; then
    echo "$program links what only the commands need" >&2
    status=1
fi
if nm -D --undefined-only "$program" | grep -F '_ZNSt8ios_base4InitC1Ev'; then
    echo "$program sets up <iostream> at every start" >&2
    status=1
fi
exit $status

#!/usr/bin/env bash
# Start-up of the program against a bare Qt window (quorvanta_startup_bench), under Xvfb when it
# is installed and no display is set, else on the caller's display or offscreen.
#   bench/startup.sh <build folder> [runs]
set -euo pipefail
bin="$1/bin"
runs="${2:-30}"
bench=("$bin/quorvanta_startup_bench" "$runs" "$bin/quorvanta" "$bin/quorvanta_bare_window")
if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "${bench[@]}"
fi
exec "${bench[@]}"

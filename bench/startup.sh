#!/usr/bin/env bash
# Start-up of the program against a bare Qt window and a stock-widget window of the same first
# paint (quorvanta_startup_bench), under Xvfb when it is installed and no display is set, else on
# the caller's display or offscreen.
#   bench/startup.sh <build folder> [runs]
# The X server is started with -noreset, as a desktop's server runs: a server left without
# clients resets itself after every run, and the next start would wait for the reset (some
# 60-100 ms here, as long again as a bare window's start), which hides the difference measured.
# A desktop has a session bus: the runs get one of their own when none is set and
# dbus-run-session is installed (without it both programs look for one at every start).
set -euo pipefail
bin="$1/bin"
runs="${2:-30}"
bench=("$bin/quorvanta_startup_bench" "$runs" "$bin/quorvanta" "$bin/quorvanta_bare_window" "$bin/quorvanta_equivalent_window")
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
    bench=(dbus-run-session -- "${bench[@]}")
fi
if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-noreset -screen 0 1600x1000x24" "${bench[@]}"
fi
exec "${bench[@]}"

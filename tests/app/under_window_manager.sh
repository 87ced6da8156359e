#!/usr/bin/env bash
# Runs a test program on an X display of its own with a real window manager: an Xvfb server on a
# free display number picked here, and openbox on it. The offscreen platform cannot minimise or
# restore a window; this can. Exits 77 (skipped) when Xvfb or openbox is not installed.
# Usage: under_window_manager.sh PROGRAM [ARGUMENT...]
set -u

for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/install-deps installs xvfb and openbox)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb=
wm=
stop() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap stop EXIT

# A display number nobody holds: tried upwards from a start that differs between runs, skipping
# the numbers whose lock file or socket exists. Xvfb writes the number to -displayfd once it
# accepts clients, and ends at once when another server took the number meanwhile (the read then
# meets the end of the pipe).
display=
start=$((300 + $$ % 400))
for n in $(seq "$start" $((start + 40))); do
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
  mkfifo "$work/ready"
  Xvfb ":$n" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/ready" 2>>"$work/xvfb.log" &
  xvfb=$!
  got=
  # No bound of its own: the read ends when Xvfb writes its number or ends (the pipe closes).
  read -r got <"$work/ready"
  rm -f "$work/ready"
  if [ "$got" = "$n" ]; then
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=
done
if [ -z "$display" ]; then
  echo "no X server could be started:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

# The window manager with its default settings, none of the user's. The test starts once openbox
# manages the screen: a window the test shows before would be left unframed. Openbox runs its
# startup command once it owns the screen's window-manager selection (WM_S0) and has taken over
# the windows there; the wait has no bound of its own, since a loaded machine only makes it
# longer (CTest's timeout ends a start that never comes), and ends when openbox ends.
mkdir -p "$work/home"
managing="$work/managing"
DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  QV_WM_MANAGING="$managing" openbox --sm-disable --startup 'sh -c ": >\"$QV_WM_MANAGING\""' \
  >"$work/openbox.log" 2>&1 &
wm=$!
while [ ! -e "$managing" ]; do
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start on $display:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  sleep 0.1
done

# No session bus is started for the test: without one, libdbus would fork its launcher from
# a process of several threads, which a sanitized build can hang in (its allocator lock is not
# reset in the child).
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"

# On X, Qt speaks to the session bus through libdbus, which keeps a buffer to the end of the
# process: not ours to free, so the leak check leaves it out.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb QV_WINDOW_MANAGER=openbox "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- openbox:" >&2
  cat "$work/openbox.log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# The menu entry of the program (packaging/quorvanta.desktop), handed several files the way a
# desktop launcher hands them (GLib's launcher, as file managers and "gio launch" use it): each
# file reaches a start of the program of its own, because the command line names one document
# ("Duplicate documents not allowed") and a second start hands its file to the running copy.
# A stand-in for the program records every start. Exits 77 (skipped) without gio.
# Usage: desktop_entry.sh SOURCE_FOLDER
set -u

if ! command -v gio >/dev/null 2>&1; then
  echo "skipped: gio is not installed (scripts/install-deps installs libglib2.0-bin)"
  exit 77
fi

entry="$1/packaging/quorvanta.desktop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exec_line=$(grep '^Exec=' "$entry")
case "$exec_line" in
  "Exec=quorvanta "*) ;;
  *) echo "FAIL: the entry does not start the program: $exec_line"; exit 1 ;;
esac

cat > "$work/quorvanta" <<STUB
#!/bin/sh
echo "\$#:\$*" >> "$work/starts"
STUB
chmod +x "$work/quorvanta"
sed "s|^Exec=quorvanta |Exec=$work/quorvanta |" "$entry" > "$work/quorvanta.desktop"
: > "$work/first scan.raw"
: > "$work/second.udf"

gio launch "$work/quorvanta.desktop" "$work/first scan.raw" "$work/second.udf" || { echo "FAIL: gio launch"; exit 1; }

# The starts run on their own: wait until both have written their line (or give up after 30 s).
for _ in $(seq 300); do
  [ -f "$work/starts" ] && [ "$(wc -l < "$work/starts")" -ge 2 ] && break
  sleep 0.1
done
sort "$work/starts" > "$work/sorted"
printf '1:%s\n' "$work/first scan.raw" "$work/second.udf" | sort > "$work/expected"
if ! diff -u "$work/expected" "$work/sorted"; then
  echo "FAIL: each file should start the program on its own"
  exit 1
fi
echo "each of the files started the program on its own"

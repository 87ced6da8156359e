#!/bin/sh
# Below the GUI line the user settings are an input: whoever needs a value takes it as a
# parameter or from the object that made it (the workspace, the runner of a step). The one
# global instance (GetUserSettings()) is read only by the thin wrappers that keep a well-known
# name and pass the global values on. This check lists every read in the libraries below the line
# and fails on a file whose number of reads differs from its entry in the allow-list (a new read,
# or a removed one whose entry was not updated).
#
# Usage: settings_reads.sh <source root> <allow-list>
set -eu
root=$1
allow=$2
folders="core numerics params formats treatments refdb engines graphics document commands calculators controls"

found=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$found" "$found.lines" "$expected"' EXIT

for folder in $folders; do
    [ -d "$root/src/$folder" ] || continue
    # Reads in code, not in comments; the definition of the instance itself is not a read.
    grep -rnE 'GetUserSettings[[:space:]]*\(' "$root/src/$folder" --include='*.h' --include='*.cpp' |
        grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
        grep -vE '^[^:]*/src/core/UserSettings\.(h|cpp):' || true
done | sed "s|^$root/||" >"$found.lines"
cut -d: -f1 "$found.lines" | sort | uniq -c | awk '{print $2, $1}' >"$found"
grep -vE '^[[:space:]]*(#|$)' "$allow" | awk '{print $1, $2}' | sort >"$expected"

if ! diff -u "$expected" "$found" >/dev/null; then
    echo "Reads of the global user settings below the GUI line differ from the allow-list ($allow)."
    echo "Pass the value in instead (from the workspace, the runner or the caller); lines '+' are new reads:"
    diff -u "$expected" "$found" | sed -n '3,$p' | grep -E '^[-+]' || true
    echo "Reads in those files:"
    for file in $(diff "$expected" "$found" | sed -n 's/^[<>] \([^ ]*\) .*/\1/p' | sort -u); do
        grep "^$file:" "$found.lines" || true
    done
    rm -f "$found.lines"
    exit 1
fi
rm -f "$found.lines"
echo "$(wc -l <"$found") files with wrapper reads, as allowed."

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
folders="core numerics params formats treatments refdb engines graphics document commands bars reports calculators controls"

. "$(dirname "$0")/allow_list.sh"

found=$(mktemp)
trap 'rm -f "$found" "$found.counts" "$found.expected"' EXIT

for folder in $folders; do
    [ -d "$root/src/$folder" ] || continue
    # Reads in code, not in comments; the definition of the instance itself is not a read.
    grep -rnE 'GetUserSettings[[:space:]]*\(' "$root/src/$folder" --include='*.h' --include='*.cpp' |
        grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
        grep -vE '^[^:]*/src/core/UserSettings\.(h|cpp):' || true
done | sed "s|^$root/||" >"$found"

compare_with_allow_list "$found" "$allow" \
    "Reads of the global user settings below the GUI line differ from the allow-list" \
    "Pass the value in instead (from the workspace, the runner or the caller)" "Reads" || exit 1
echo "$(wc -l <"$found.counts") files with wrapper reads, as allowed."

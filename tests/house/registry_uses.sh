#!/bin/sh
# The program's settings store is owned by the workspace and handed down: the global instance
# (UserRegistry(), written by SaveUserRegistry()) is touched only by the program's start in app/
# and by the settings store itself (core/SettingsStore.*). This check lists every other call of
# either and fails on a file whose number of calls differs from its entry in the allow-list (a
# new call, or a removed one whose entry was not updated). An empty allow-list is the end state.
#
# Usage: registry_uses.sh <source root> <allow-list>
set -eu
root=$1
allow=$2

found=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$found" "$found.lines" "$expected"' EXIT

# Calls in code, not in comments.
grep -rnE '(^|[^A-Za-z0-9_])(Save)?UserRegistry[[:space:]]*\(' "$root/src" --include='*.h' --include='*.cpp' |
    sed "s|^$root/||" |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
    grep -vE '^src/app/|^src/core/SettingsStore\.(h|cpp):' >"$found.lines" || true
cut -d: -f1 "$found.lines" | sort | uniq -c | awk '{print $2, $1}' >"$found"
grep -vE '^[[:space:]]*(#|$)' "$allow" | awk '{print $1, $2}' | sort >"$expected"

if ! diff -u "$expected" "$found" >/dev/null; then
    echo "Calls of the global settings store outside app/ and core/SettingsStore.* differ from the allow-list ($allow)."
    echo "Take the store from the workspace (or whoever made the object) instead; lines '+' are new calls:"
    diff -u "$expected" "$found" | sed -n '3,$p' | grep -E '^[-+]' || true
    echo "Calls in those files:"
    for file in $(diff "$expected" "$found" | sed -n 's/^[<>] \([^ ]*\) .*/\1/p' | sort -u); do
        grep "^$file:" "$found.lines" || true
    done
    exit 1
fi
echo "$(wc -l <"$found") files still call the global settings store, as allowed."

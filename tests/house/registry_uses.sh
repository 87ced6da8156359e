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

. "$(dirname "$0")/allow_list.sh"

found=$(mktemp)
trap 'rm -f "$found" "$found.counts" "$found.expected"' EXIT

# Calls in code, not in comments.
grep -rnE '(^|[^A-Za-z0-9_])(Save)?UserRegistry[[:space:]]*\(' "$root/src" --include='*.h' --include='*.cpp' |
    sed "s|^$root/||" |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
    grep -vE '^src/app/|^src/core/SettingsStore\.(h|cpp):' >"$found" || true

compare_with_allow_list "$found" "$allow" \
    "Calls of the global settings store outside app/ and core/SettingsStore.* differ from the allow-list" \
    "Take the store from the workspace (or whoever made the object) instead" "Calls" || exit 1
echo "$(wc -l <"$found.counts") files still call the global settings store, as allowed."

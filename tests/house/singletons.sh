#!/bin/sh
# Below the GUI line nothing is a process-wide object fetched with GetInstance(): what a store
# holds belongs to whoever owns the store (the workspace), and is handed down. The two exceptions
# are the stand-ins of outside components, one object each for the whole run by design (every
# value a caller leaves unset keeps the previous call's); they hold no settings and no store.
#
# Usage: singletons.sh <source root>
set -eu
root=$1
# Their declarations, definitions and uses:
allowed='(TPeakSearchDLLWrapper|TAlph2StripDLLWrapper)(&|::GetInstance)|^src/(engines/PeakSearchDLLWrapper|treatments/StripKAlpha2)\.h:'

found=$(find "$root/src" -mindepth 1 -maxdepth 1 -type d ! -name ui ! -name app | sort |
    xargs -I{} grep -rnE '\bGetInstance[[:space:]]*\(' {} --include='*.h' --include='*.cpp' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' | sed "s|^$root/||" |
    grep -vE "$allowed" || true)
if [ -n "$found" ]; then
    echo "Process-wide objects fetched with GetInstance() below the GUI line:"
    echo "$found"
    echo "Make the object a member of its owner (the workspace) and hand it down instead."
    exit 1
fi
echo "No GetInstance() below the GUI line but the stand-ins of outside components."

#!/bin/sh
# The program's temporary files live in the user's private temporary folder (TempFolder() of
# core/Paths.h), never straight in the shared one, where another user may read them, take their
# names first or find them offered as the own. This check fails on any source file, other than
# the one that makes the private folder, that reaches for the shared temporary folder itself.
#
# Usage: temp_paths.sh <source root>
set -eu
root=$1

found=$(grep -rnE 'temp_directory_path|tempPath[[:space:]]*\(|TempLocation|QTemporary(File|Dir)|"TMPDIR"|"/tmp[/"]' \
            "$root/src" --include='*.h' --include='*.cpp' |
        grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
        grep -vE '^[^:]*/src/core/Paths\.cpp:' || true)
if [ -n "$found" ]; then
    echo "Temporary paths built outside TempFolder() (core/Paths.h); use TempFolder() or GetTempFolder():"
    echo "$found" | sed "s|^$root/||"
    exit 1
fi
echo "Every temporary path goes through TempFolder()."

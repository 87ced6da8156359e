#!/bin/sh
# A source file's name and line are for the defect report, never for a message a user reads.
# Only the assertion machinery may take them: QV_ASSERT in core/Errors.h, and an AssertionFailure
# thrown on the spot, whose text with its position reaches the error handler with its defect copy.
# This check fails on any other use of __FILE__, __LINE__ or a source location in the sources.
#
# Usage: source_positions.sh <source root>
set -eu
root=$1

found=$(grep -rnE '__FILE__|__LINE__|__builtin_(FILE|LINE)|source_location' \
            "$root/src" --include='*.h' --include='*.cpp' |
        grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
        grep -vE '^[^:]*/src/core/Errors\.h:' |
        grep -vE ':[[:space:]]*throw (::qv::)?AssertionFailure\(.*, __FILE__, __LINE__\);[[:space:]]*$' || true)
if [ -n "$found" ]; then
    echo "Source positions outside the assertion machinery (use QV_ASSERT, or a plain message):"
    echo "$found" | sed "s|^$root/||"
    exit 1
fi
echo "Source positions reach only the assertion machinery."

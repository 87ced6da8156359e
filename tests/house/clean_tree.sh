#!/bin/sh
# A test run leaves nothing in the source tree: every test writes into a temporary folder of its
# own. Runs after every other test and fails on any file git does not know and .gitignore does
# not name (build output is ignored there). The build folder is left out when it lies inside the
# tree under another name. Outside a git checkout there is nothing to compare with: skipped.
#
# Usage: clean_tree.sh <source root> [<build folder>]
set -eu
root=$1
build=${2:-}

if ! command -v git >/dev/null 2>&1 || ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "Not a git checkout: nothing to compare with."
    exit 77
fi
top=$(git -C "$root" rev-parse --show-toplevel)
skip=
if [ -n "$build" ]; then
    build=$(cd "$build" && pwd -P)
    top_real=$(cd "$top" && pwd -P)
    case "$build/" in
        "$top_real"/*) skip=${build#"$top_real"/}/ ;;
    esac
fi

left=$(git -C "$top" status --porcelain --untracked-files=all | sed -n 's/^?? //p' |
       awk -v skip="$skip" 'skip == "" || index($0, skip) != 1')
if [ -n "$left" ]; then
    echo "Files that git does not know were left in the source tree (by a test, or not yet added):"
    echo "$left"
    exit 1
fi
echo "The source tree holds only what git knows."

#!/bin/sh
# The build compiles each target's sources in unity batches (cmake/BuildCost.cmake): several .cpp
# files of one folder become one translation unit. Two file-local functions of one name then meet:
# with the same parameters the batch does not compile, but with different ones they overload each
# other, and a call may silently take the other file's function (a string literal prefers
# `const char*` to `const std::string&`). This check fails when two sources of one library or
# test folder define a free function of the same name at file level; give file-local helpers
# names of their own, or put a helper that both files need in a header.
#
# Usage: unity_names.sh <source root>
set -eu
root=$1
cd "$root"

# "folder name" for every free function defined at the start of a line (member definitions
# "Class::Name(" and declarations ending in ";" are not definitions of a free function here).
definitions() {
    # One sed over all files (F names the file before each match): a process per file costs
    # minutes on a slow machine.
    find src tests -name '*.cpp' -not -path 'tests/fuzz/*' -print0 | sort -z |
        xargs -0 sed -snE '/;[[:space:]]*$/d
            /^(\[\[[^]]*\]\][[:space:]]*)?((static|inline|constexpr)[[:space:]]+)*[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/{F;s//\4/p}' |
        awk 'NR % 2 == 1 { file = $0; next } { print file " " $0 }' | sort -u |
        awk '{ n = split($1, part, "/"); folder = part[1]; for (i = 2; i < n; i++) folder = folder "/" part[i]; print folder " " $2 }'
}

clashes=$(definitions | sort | uniq -d)
if [ -n "$clashes" ]; then
    echo "Functions defined at file level in more than one source of a folder (folder, name):"
    echo "$clashes"
    exit 1
fi
echo "No two sources of a folder define a file-level function of the same name."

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
    for file in $(find src tests -name '*.cpp' -not -path 'tests/fuzz/*' | sort); do
        sed -nE '/;[[:space:]]*$/d
                 s/^(\[\[[^]]*\]\][[:space:]]*)?((static|inline|constexpr)[[:space:]]+)*[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/\4/p' "$file" |
            sort -u | sed "s|^|$(dirname "$file") |"
    done
}

clashes=$(definitions | sort | uniq -d)
if [ -n "$clashes" ]; then
    echo "Functions defined at file level in more than one source of a folder (folder, name):"
    echo "$clashes"
    exit 1
fi
echo "No two sources of a folder define a file-level function of the same name."

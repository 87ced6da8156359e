#!/bin/sh
# Include cycles among the units of one folder. A unit is a header and its source of one name
# (X.h and X.cpp); unit X uses unit Y when X.h or X.cpp includes the folder's Y.h. Units that use
# each other, directly or through others, form a cycle: none of them can be read, tested or
# moved without the rest. This check lists every group of units in a cycle (with the number of
# groups and of files) and fails when there is one.
#
# Usage: include_cycles.sh <source root> <folder below the root, e.g. src/document>
set -eu
root=$1
folder=${2%/}
cd "$root"
[ -d "$folder" ] || { echo "No folder $folder"; exit 2; }
# Includes name headers from below src/ ("document/Document.h").
prefix=${folder#src/}

# "user used" for every include of a unit of the folder by a unit of the folder.
edges() {
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -f "$file" ] || continue
        unit=$(basename "$file"); unit=${unit%.*}
        sed -nE "s|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$prefix/([A-Za-z0-9_]+)\\.h\".*|\\1|p" "$file" |
            while read -r used; do
                if [ "$used" != "$unit" ] && [ -f "$folder/$used.h" ]; then echo "$unit $used"; fi
            done
    done
}

# Reachability by closure, then the groups of units that reach each other.
groups=$(edges | sort -u | awk '
    { if (!($1 in id)) { id[$1] = n; name[n++] = $1 }
      if (!($2 in id)) { id[$2] = n; name[n++] = $2 }
      reach[id[$1], id[$2]] = 1 }
    END {
        for (k = 0; k < n; k++) for (i = 0; i < n; i++) if ((i, k) in reach)
            for (j = 0; j < n; j++) if ((k, j) in reach) reach[i, j] = 1
        for (i = 0; i < n; i++) {
            if (done[i] || !((i, i) in reach)) continue
            line = name[i]; done[i] = 1
            for (j = i + 1; j < n; j++)
                if (!done[j] && (i, j) in reach && (j, i) in reach) { line = line " " name[j]; done[j] = 1 }
            print line
        }
    }')

if [ -n "$groups" ]; then
    count=$(printf '%s\n' "$groups" | wc -l)
    files=0
    for unit in $groups; do
        for file in "$folder/$unit.h" "$folder/$unit.cpp"; do [ -f "$file" ] && files=$((files + 1)); done
    done
    echo "Include cycles in $folder: $count (units of a cycle on one line, $files files):"
    printf '%s\n' "$groups"
    exit 1
fi
echo "No include cycle among the units of $folder."

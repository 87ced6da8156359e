#!/bin/sh
# Include cycles between units. A unit is a .h/.cpp pair of src/ (one node per file name without
# its extension); unit A depends on unit B when either file of A has #include "B.h". A cycle is a
# group of two or more units that all reach each other through these includes (a strongly connected
# component of the graph): none of them can be understood, changed or tested without the others.
# Break one with a forward declaration, a shared type moved to its own header, or an interface.
#
# Usage: include_cycles.sh <source root> <folder under src, or . for all> [<most cycles allowed>]
# Prints every cycle with its units, then "cycles: N, units: M" and, per folder, how many of those
# units lie in it. With a limit, fails when there are more cycles than it allows. With a folder,
# only the units of that folder and the includes among them count.
set -eu
root=$1
folder=$2
limit=${3:-}
cd "$root/src"

if [ "$folder" = "." ]; then folder=""; fi
files=$(find ./$folder -name '*.h' -o -name '*.cpp' | sed 's|^\./||;s|//*|/|g' | sort)

# "unit included-unit" for every project include of the chosen files.
edges=$(echo "$files" | xargs awk '
match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+\.h"/) {
    unit = FILENAME; sub(/\.[a-z]+$/, "", unit)
    target = $0; sub(/^[^"]*"/, "", target); sub(/\.h".*/, "", target)
    print unit, target
}' | sort -u)
units=$(echo "$files" | sed 's/\.[a-z]*$//' | sort -u)

report=$( { echo "$units" | sed 's/^/N /'; echo "$edges" | sed 's/^/E /'; } | awk '
$1 == "N" { known[$2] = 1; nodes[++count] = $2; next }
$1 == "E" && ($3 in known) && $2 != $3 { adj[$2] = adj[$2] " " $3; next }
# Tarjan: the strongly connected components of the include graph.
function visit(v,    list, n, i, w, member, size, text) {
    index_[v] = low[v] = ++counter
    stack[++top] = v
    onstack[v] = 1
    n = split(adj[v], list, " ")
    for (i = 1; i <= n; ++i) {
        w = list[i]
        if (!(w in index_)) {
            visit(w)
            if (low[w] < low[v]) low[v] = low[w]
        } else if (onstack[w] && index_[w] < low[v]) {
            low[v] = index_[w]
        }
    }
    if (low[v] == index_[v]) {
        size = 0
        text = ""
        do {
            member = stack[top--]
            onstack[member] = 0
            ++size
            text = text " " member
            members[member] = 1
        } while (member != v)
        if (size > 1) {
            ++cycles
            total += size
            print "cycle of " size ":" text
        }
    }
}
END {
    for (i = 1; i <= count; ++i) if (!(nodes[i] in index_)) visit(nodes[i])
    print "cycles: " cycles + 0 ", units: " total + 0
}' )
echo "$report"
echo "$report" | sed -n 's/^cycle of [0-9]*: //p' | tr ' ' '\n' | sed 's|/[^/]*$||' | sort | uniq -c |
    awk '{ print "  units in " $2 ": " $1 }'

if [ -n "$limit" ]; then
    cycles=$(echo "$report" | sed -n 's/^cycles: \([0-9]*\),.*/\1/p')
    if [ "$cycles" -gt "$limit" ]; then
        echo "More include cycles than the $limit allowed."
        exit 1
    fi
fi

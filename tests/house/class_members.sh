#!/bin/sh
# How many member functions a class declares in its header (constructors, destructor, operators,
# overrides and inline functions included; data members, also those of function type, and nested
# types not). A window that keeps only widget code stays small; the rules behind it live in plain
# classes below the GUI line.
#
# Usage: class_members.sh <source root> <header under src> <class> [<most allowed>]
# Prints "<class>: N member functions" and, with a limit, fails above it. With "-v" as a fifth
# argument it lists the declarations it counted.
set -eu
root=$1
header=$2
class=$3
limit=${4:-}
verbose=${5:-}

count=$(awk -v class="$class" -v verbose="$verbose" '
function flush(    text) {
    text = statement
    statement = ""
    gsub(/[ \t]+/, " ", text)
    sub(/^ /, "", text)
    # Access labels and Qt section labels end with a colon before the statement proper.
    # The class macros of Qt (Q_OBJECT, Q_PROPERTY(...)) stand before them.
    while (match(text, /^((public|protected|private|signals|Q_SIGNALS|public slots|private slots|protected slots) ?:|Q_OBJECT|Q_GADGET|Q_[A-Z_]+ ?\([^()]*\)) ?/))
        text = substr(text, RLENGTH + 1)
    sub(/^ /, "", text)
    if (text == "" || text ~ /^Q_[A-Z_]+/ || text ~ /^(friend|using|typedef|static_assert|enum|struct|class)[ (]/)
        return
    # Template arguments hide the parentheses of function types: drop them, innermost first.
    while (gsub(/<[^<>]*>/, "", text)) {}
    if (text !~ /operator/) sub(/=.*/, "", text)
    if (text ~ /\(/) {
        ++members
        if (verbose == "-v") print "  " text > "/dev/stderr"
    }
}
BEGIN { inside = 0; depth = 0 }
!inside && $0 ~ ("^[ \t]*(class|struct)[ \t]+" class "([ \t:{]|$)") && $0 !~ /;[ \t]*$/ { inside = 1; depth = 0; started = 0 }
inside {
    line = $0
    sub(/\/\/.*/, "", line)
    for (i = 1; i <= length(line); ++i) {
        ch = substr(line, i, 1)
        if (ch == "{") {
            ++depth
            if (depth == 1) { started = 1; statement = ""; continue }
            if (depth == 2) statement = statement " "
            continue
        }
        if (ch == "}") {
            --depth
            if (depth == 0) { inside = 0; break }
            if (depth == 1) flush()
            continue
        }
        if (depth == 1) {
            if (ch == ";") flush(); else statement = statement ch
        }
    }
    if (depth == 1) statement = statement " "
}
END { print members + 0 }' "$root/src/$header")

echo "$class: $count member functions"
if [ -n "$limit" ] && [ "$count" -gt "$limit" ]; then
    echo "More than the $limit allowed: move the rules behind the window into the plain classes below it."
    exit 1
fi

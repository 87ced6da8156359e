#!/bin/sh
# A failed consistency check (AssertionFailure) stands outside the hierarchy that ordinary
# catches take, so only a catch-all can stop it. This check keeps the catch-alls of the source to
# the two kinds the error handling allows:
# - a clean-up that passes the error on: the block's last statement is "throw;";
# - a boundary (the event loop, a thread's end, a destructor, a callback that must not throw,
#   an error carried elsewhere): the catch line says why, as "// boundary: <reason>".
# It also lists the old guards "catch (const AssertionFailure&) { throw; }", which the design
# makes needless.
#
# Usage: catch_all.sh <source root>
set -eu
root=$1

found=$(find "$root/src" -name '*.h' -o -name '*.cpp' | sort | xargs awk '
function count(text, ch,    n, i) {
    n = 0
    for (i = 1; i <= length(text); ++i) if (substr(text, i, 1) == ch) ++n
    return n
}
function code(text) {  # the line without its comment
    sub(/\/\/.*/, "", text)
    return text
}
FNR == 1 { open = 0; guard = 0 }
{
    line = $0
    if (guard == 1) {
        guard = 0
        if (line ~ /^[ \t]*throw;[ \t]*(\/\/.*)?$/) print FILENAME ":" guardLine ": a guard rethrowing AssertionFailure"
    }
    if (line ~ /catch *\( *(const )?(qv::)?AssertionFailure *& *[a-zA-Z_]*\) *\{[ \t]*$/) { guard = 1; guardLine = FNR }
    # The blocks of the catch-alls still open (nested ones too) take this line.
    for (j = open; j >= 1; --j) {
        depth[j] += count(code(line), "{") - count(code(line), "}")
        if (depth[j] <= 0) {
            if (last[j] !~ /^[ \t]*throw;/) print FILENAME ":" start[j] ": catch (...) without \"// boundary: <reason>\" that does not rethrow"
            open = j - 1
        } else if (code(line) !~ /^[ \t]*$/) {
            last[j] = code(line)
        }
    }
    at = index(line, "catch (...)")
    if (at == 0) next
    if (line ~ /catch \(\.\.\.\) \{ *\/\/ boundary: [^ ]/) next
    rest = code(substr(line, at))
    d = count(rest, "{") - count(rest, "}")
    if (d <= 0) next
    ++open
    depth[open] = d
    start[open] = FNR
    last[open] = ""
}')
if [ -n "$found" ]; then
    echo "Catch-alls that are neither a clean-up passing the error on nor a boundary with its reason, and"
    echo "guards that the error handling makes needless:"
    echo "$found" | sed "s|^$root/||"
    exit 1
fi
echo "Every catch-all passes the error on or is a boundary with its reason."

# Shared by the allow-list checks (sourced, not run). compare_with_allow_list <lines> <allow-list>
# <what differs> <what to do> <what the lines are>: counts the "file:line:text" lines per file and
# compares the counts with the allow-list ("<file> <count>  comment" lines; "#" starts a
# comment). Returns 0 when they agree; otherwise prints the differences and the lines of the
# files that differ, and returns 1. Leaves the per-file counts in "$1.counts".
compare_with_allow_list() {
    lines=$1
    allow=$2
    cut -d: -f1 "$lines" | sort | uniq -c | awk '{print $2, $1}' >"$lines.counts"
    grep -vE '^[[:space:]]*(#|$)' "$allow" | awk '{print $1, $2}' | sort >"$lines.expected"
    if diff -u "$lines.expected" "$lines.counts" >/dev/null; then
        rm -f "$lines.expected"
        return 0
    fi
    echo "$3 ($allow)."
    echo "$4; lines '+' are new:"
    diff -u "$lines.expected" "$lines.counts" | sed -n '3,$p' | grep -E '^[-+]' || true
    echo "$5 in those files:"
    for file in $(diff "$lines.expected" "$lines.counts" | sed -n 's/^[<>] \([^ ]*\) .*/\1/p' | sort -u); do
        grep "^$file:" "$lines" || true
    done
    rm -f "$lines.expected"
    return 1
}

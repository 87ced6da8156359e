#!/bin/sh
# The one seam between a document and its search-match driver. The driver (refdb/) tells its
# owner what happens through one observer interface and knows no window: no dialog port or
# factory below the GUI line, no callback members on TSearchMatch. The window shows the dialog,
# which calls the driver; the document (document/) answers the observer and never stands in for
# the dialog. The document's files carry the names of the classes they define: every class of
# document/ declared in its own header and defined out of line has a source of that name.
#
# Usage: search_match_seam.sh <source root>
set -eu
cd "$1"
failed=0
fail() {
    echo "$1"
    failed=1
}

if grep -n -E 'DialogPort|DialogFactory' src/refdb/*.h src/refdb/*.cpp; then
    fail "refdb/ holds a dialog port or factory (above): the window shows the dialog."
fi

# The members of TSearchMatch, from its opening line to the end of its class.
driver=$(sed -n '/^class TSearchMatch {/,/^};/p' src/refdb/SearchMatch.h)
[ -n "$driver" ] || fail "No class TSearchMatch in src/refdb/SearchMatch.h."
if printf '%s\n' "$driver" | grep -n -E 'std::function|[[:space:]]On[A-Z][A-Za-z]*[[:space:]]*[,;=]'; then
    fail "TSearchMatch has callback members (above): its owner hears it through SearchMatchObserver."
fi
observers=$(printf '%s\n' "$driver" | grep -c -E '^[[:space:]]*SearchMatchObserver\*[[:space:]]+Observer[[:space:]]*=' || true)
[ "$observers" -eq 1 ] || fail "TSearchMatch must have one SearchMatchObserver* Observer (found $observers)."

if grep -n -E 'SearchMatchDialog(Search|Closed)[[:space:]]*\(' src/document/*.cpp; then
    fail "document/ calls the dialog's entries of the driver (above): only the dialog does."
fi

for header in src/document/*.h; do
    class=$(basename "$header" .h)
    grep -q -E "^class $class\b" "$header" || continue
    if grep -l -E "^[^/]*\b$class::~?[A-Za-z_]+\(" src/document/*.cpp >/dev/null 2>&1 &&
        [ ! -f "src/document/$class.cpp" ]; then
        fail "$class is defined in $(grep -l -E "^[^/]*\b$class::~?[A-Za-z_]+\(" src/document/*.cpp | tr '\n' ' ')but has no $class.cpp."
    fi
done

[ "$failed" -eq 0 ] && echo "One seam between the document and search-match; the document's sources carry their classes' names."
exit "$failed"

#!/bin/sh
# The document record stays one record with a named state: Document (src/document/Document.h)
# holds its content as the one DocumentContent it derives from, and says what it is doing with one
# DocumentActivity, so that its own flags are few. This check fails when the class declares more
# than eight booleans of its own (each declarator of a bool data member counts; member functions
# that return bool do not).
#
# Usage: document_record.sh <source root>
set -eu
root=$1
header="$root/src/document/Document.h"

body=$(awk '/^class Document[ :{]/ { inside = 1 } inside { print } inside && /^};/ { exit }' "$header")
if [ -z "$body" ]; then
    echo "No class Document in src/document/Document.h."
    exit 1
fi
# Data members only: "bool Name = ...;", "bool Name;", "bool A = x, B = y;" (comments dropped).
flags=$(echo "$body" | sed 's|//.*||' |
        grep -E '^[[:space:]]*(mutable[[:space:]]+)?bool[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*([=;{,]|$)' |
        grep -vE '^[[:space:]]*(mutable[[:space:]]+)?bool[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' || true)
count=$(echo "$flags" | awk 'NF { n += 1 + gsub(/,/, ",") } END { print n + 0 }')
echo "Document holds $count booleans (at most 8):"
echo "$flags" | sed 's|^[[:space:]]*||'
failed=0
if [ "$count" -gt 8 ]; then
    echo "Too many flags: fold what the document is doing into DocumentActivity."
    failed=1
fi

# The content is not repeated: none of DocumentContent's records is declared in Document again.
content="$root/src/formats/DocumentContent.h"
if [ ! -f "$content" ]; then
    echo "No src/formats/DocumentContent.h: the document's content is no record of its own."
    failed=1
    content=/dev/null
fi
records=$(awk '/^struct DocumentContent[ {]/ { inside = 1 } inside { print } inside && /^};/ { exit }' "$content" |
          sed 's|//.*||' | grep -E '^[[:space:]]+[A-Za-z_][A-Za-z0-9_:<>]*[[:space:]]+[A-Za-z_][A-Za-z0-9_]*;' |
          sed -E 's/.*[[:space:]]([A-Za-z_][A-Za-z0-9_]*);.*/\1/')
repeated=""
for name in $records; do
    if echo "$body" | sed 's|//.*||' |
       grep -qE "^[[:space:]]+[A-Za-z_][A-Za-z0-9_:<>, ]*[[:space:]&*]$name[[:space:]]*[;={]"; then
        repeated="$repeated $name"
    fi
done
echo "Records of DocumentContent declared again in Document:${repeated:- none}"
if [ -n "$repeated" ]; then
    failed=1
fi

# Opening moves the content in at most ten lines: the lines of DocumentController::OpenDocument
# (signature excluded) that touch the staged content.
controller="$root/src/document/DocumentController.cpp"
moves=$(awk '/^void DocumentController::OpenDocument\(/ { inside = 1; next } inside && /^}/ { exit } inside' "$controller" |
        grep -c 'Staged' || true)
echo "Lines of the open that touch the staged content: $moves (at most 10)"
if [ "$moves" -gt 10 ]; then
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "Document is one record with a named activity."

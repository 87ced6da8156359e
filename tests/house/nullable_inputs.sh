#!/bin/sh
# An object's settings and settings store arrive by its constructor, so that it cannot exist
# without them; a public pointer field set after construction is found missing only at run time.
# This check lists the fields "TUserSettings* x = nullptr" and "SettingsStore* x = nullptr" in the
# sources and fails on any that the allow-list does not name (one "<file> <field>" a line, the
# ones still to be handed in by constructor), and on an entry that no longer has its field.
#
# Usage: nullable_inputs.sh <source root> <allow-list>
set -eu
root=$1
allow=$2

found=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$found" "$expected"' EXIT

grep -rnE '(TUserSettings|SettingsStore)[[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z_0-9]*[[:space:]]*=[[:space:]]*nullptr[[:space:]]*;' \
    "$root/src" --include='*.h' --include='*.cpp' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
    sed -E "s|^$root/||; s|^([^:]*):[0-9]+:.*\*[[:space:]]*([A-Za-z_][A-Za-z_0-9]*)[[:space:]]*=.*|\1 \2|" |
    sort -u >"$found"
grep -vE '^[[:space:]]*(#|$)' "$allow" | sort -u >"$expected"

if ! cmp -s "$found" "$expected"; then
    echo "Nullable settings and store fields differ from the allow-list ($allow):"
    diff "$expected" "$found" | grep -E '^[<>]' | sed 's/^</  allowed, gone (remove the entry):/; s/^>/  new (hand it in by constructor):/'
    exit 1
fi
echo "$(wc -l <"$found") nullable settings or store fields, all on the allow-list."

#!/usr/bin/env bash
# check-module-split.sh <corvane-app> <module.so> <libraries>
#
# 1. Starting the application loads none of the libraries that only the
#    module uses (<libraries>, an extended regular expression of file names):
#    they are not among the libraries it needs, nor among theirs.
# 2. The module can be opened from the application: every symbol it uses is
#    defined by a library it needs or exported by the application.
set -euo pipefail
app=$1 module=$2 later=$3
status=0

if ldd "$app" | grep -E "$later"; then
    echo "FAIL: the application loads at start libraries of $(basename "$module") (above)" >&2
    status=1
fi
if ldd "$app" | grep 'not found'; then
    echo "FAIL: libraries of the application are missing" >&2
    status=1
fi

names() { sed -E 's/@.*//' | sort -u; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Strong references only: a weak one may stay unresolved.
nm -D --undefined-only "$module" | awk '$1 == "U" { print $2 }' | names >"$work/wanted"
{
    nm -D --defined-only "$app" | awk '{ print $NF }'
    ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | xargs nm -D --defined-only |
        awk 'NF >= 3 { print $NF }'
} | names >"$work/provided"
missing=$(comm -23 "$work/wanted" "$work/provided")
if [[ -n "$missing" ]]; then
    echo "FAIL: symbols of $(basename "$module") that nothing provides:" >&2
    echo "$missing" >&2
    status=1
fi
exit "$status"

#!/usr/bin/env bash
# write-dynamic-list.sh <corvane-media.so> <output>
#
# The dynamic list of corvane-app: the symbols of the media module's dynamic
# table (those it needs and the shared ones it defines), so that the app
# exports to the module what it refers to and nothing more.
set -euo pipefail
module=$1 output=$2
{
    echo "{"
    nm -D "$module" | awk '{ print $NF }' | sed -E 's/@.*//' | sort -u | sed -E 's/.*/    "&";/'
    echo "};"
} >"$output.tmp"
mv "$output.tmp" "$output"

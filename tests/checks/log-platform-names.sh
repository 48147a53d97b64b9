#!/usr/bin/env bash
# Fails when a console line or its tag names another desktop platform or its
# push service ("Mac", "macOS", "APNs"): every Log:: call and every tag
# constant under src/ is read with its arguments, comments left out.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
found=$(find src -name '*.cpp' -o -name '*.h' | sort | xargs perl -0777 -ne '
    my $file = $ARGV;
    s{//[^\n]*}{}g;
    s{/\*.*?\*/}{}gs;
    while (/(\w*Log::(?:line|tagged|write)\s*\((?:[^;]|;(?!\s*$))*?\)\s*;|const\s+QString\s+\w*[Tt]ag\w*\s*=\s*[^;]*;)/gms) {
        my $call = $1;
        if ($call =~ /"[^"\n]*(?:\bMac\b|\bmacOS\b|\bAPNs\b)[^"\n]*"/) {
            (my $shown = $call) =~ s/\s+/ /g;
            print "$file: $shown\n";
        }
    }
' || true)
if [[ -n "$found" ]]; then
    echo "Log lines or tags that name another platform:"
    echo "$found"
    exit 1
fi

#!/usr/bin/env bash
# Holds the layering of the program's source folders:
#  - only term/ and platform/ touch POSIX, the terminal or the clock;
#  - includes run one way, lowest first:
#      core < platform < text < term < ui < docs < editor < commands < print < app
#    a folder includes its own headers and those of the folders it may use;
#  - the companion programs (spell/, convert/) stand above print/ beside app/;
#  - text/store_internals.h is for text/ and the tests only.
# With --dot it prints the folders' include graph for Graphviz instead.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may_use=(
    [core]="core"
    [platform]="core platform"
    [text]="core platform text"
    [term]="core platform text term"
    [ui]="core platform text term ui"
    [docs]="core platform term ui text docs"
    [editor]="core platform term ui text docs editor"
    [commands]="core platform term ui text docs editor commands"
    [print]="core platform term ui text docs editor commands print"
    [app]="core platform term ui text docs editor commands print app"
    [spell]="core platform term ui text docs editor commands print spell"
    [convert]="core platform term ui text docs editor commands print convert"
)
program_dirs=(core platform text term ui docs editor commands print app spell convert)

if [ "${1:-}" = "--dot" ]; then
    echo "digraph includes {"
    for dir in "${program_dirs[@]}"; do
        [ -d "$dir" ] || continue
        grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" |
            sed -E 's/.*"([a-z]+)\//\1/' | sort -u |
            while read -r target; do
                if [ "$target" != "$dir" ]; then echo "    \"$dir\" -> \"$target\";"; fi
            done
    done
    echo "}"
    exit 0
fi

status=0

bad=$(grep -rnE '#include <(unistd\.h|fcntl\.h|sys/[a-z_]+\.h|termios\.h|signal\.h|csignal|poll\.h|dirent\.h|strings\.h|ctime|time\.h|chrono|thread)>|(^|[^_[:alnum:]])getenv\(' \
      core app text editor commands docs print ui spell convert 2>/dev/null || true)
if [ -n "$bad" ]; then
    echo "POSIX, terminal or clock use outside term/ and platform/:"
    echo "$bad"
    status=1
fi

# The store's internals (block links, map, raw writes) are the store's own and
# its tests'.
inside=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"text/store_internals\.h"' \
         core platform term ui docs editor commands print app spell convert 2>/dev/null || true)
if [ -n "$inside" ]; then
    echo "text/store_internals.h used outside text/ and the tests:"
    echo "$inside"
    status=1
fi

for dir in "${program_dirs[@]}"; do
    [ -d "$dir" ] || continue
    allowed=" ${may_use[$dir]} "
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${rest#*:}")
        target=${header%%/*}
        [ "$target" = "$header" ] && continue # a header beside the file
        if [[ " ${program_dirs[*]} " != *" $target "* ]]; then
            echo "$file:$line: includes \"$header\", which is no part of the program"
            status=1
        elif [[ "$allowed" != *" $target "* ]]; then
            echo "$file:$line: $dir/ may not include \"$header\" ($target/ lies above $dir/)"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done

if [ "$status" -eq 0 ]; then
    echo "layers: includes run one way; only term/ and platform/ touch the system"
fi
exit "$status"

#!/bin/sh
# A call from a folder's library to a folder above it must fail to link.
# Arguments: the C++ compiler, a scratch directory, then the folders'
# libraries lowest first. For each folder but the top one, a program that
# calls a function of the folder just above is linked with the whole of the
# folder's library and the libraries below it; the linker must refuse it and
# name that function.
set -u
cxx=$1
work=$2
shift 2
mkdir -p "$work"
status=0
below=""
while [ $# -ge 2 ]; do
    lib=$1
    above=$2
    # A function the folder above defines: its first global code symbol.
    sym=$(nm --defined-only -g "$above" 2>/dev/null | awk '$2 == "T" { print $3; exit }')
    if [ -z "$sym" ]; then
        echo "no function found in $above"
        exit 1
    fi
    name=$(basename "$lib" .a)
    src=$work/$name.cpp
    printf 'void upward() asm("%s");\nint main() { upward(); return 0; }\n' "$sym" >"$src"
    if "$cxx" -o "$work/$name" "$src" -Wl,--whole-archive "$lib" -Wl,--no-whole-archive \
        $below >"$work/$name.log" 2>&1; then
        echo "$name: a call to $sym (in $(basename "$above")) linked"
        status=1
    elif ! grep -F "undefined reference to" "$work/$name.log" |
        grep -qF "$(echo "$sym" | c++filt)"; then
        echo "$name: the link failed, but not for the call to $sym:"
        cat "$work/$name.log"
        status=1
    else
        echo "$name: a call upward to $(echo "$sym" | c++filt) fails to link"
    fi
    below="$lib $below"
    shift
done
exit $status

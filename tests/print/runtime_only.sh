#!/bin/sh
# The word processor links only the C and C++ runtime: every shared library
# that ldd lists for it is one of them or the loader (with the sanitizers'
# own runtimes in a sanitized build: the second argument "sanitize").
# Usage: runtime_only.sh PROGRAM [sanitize]
program=$1
allowed='linux-vdso.so.1 libc.so.6 libstdc++.so.6 libm.so.6 libgcc_s.so.1'
list=$(ldd "$program") || { echo "ldd failed on $program"; exit 1; }
status=0
for lib in $(printf '%s\n' "$list" | awk '{print $1}'); do
  case $lib in
    */ld-linux*.so.*) continue ;;
    libasan.so.* | libubsan.so.*) [ "$2" = sanitize ] && continue ;;
  esac
  case " $allowed " in
    *" $lib "*) ;;
    *) echo "$program links $lib"; status=1 ;;
  esac
done
[ $status = 0 ] && printf '%s\n' "$list" | awk '{print $1}' | tr '\n' ' ' && echo
exit $status

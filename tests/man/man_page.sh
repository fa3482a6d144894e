#!/bin/sh
# man_page.sh PAGE: formats the manual page as man would show it at 80
# columns and fails when man exits non-zero or anything (a warning from man,
# groff or the macros) is written on standard error.
set -u
page=$1
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (Debian packages man-db and groff-base)" >&2
  exit 1
fi
err=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$err" ]; then
  echo "man --warnings -l $page: exit status $status"
  [ -n "$err" ] && printf '%s\n' "$err"
  exit 1
fi

#!/bin/sh
# install_tree.sh CMAKE BUILD_DIR BINDIR DATADIR MANDIR: installs the build
# into a fresh prefix, checks that every installed file is there, then starts
# the installed qe from a directory that holds nothing but a copy of QE.PAR and
# checks that the menu's help shows the first help page from the data directory.
# BINDIR, DATADIR (the program's data directory) and MANDIR are relative to the
# prefix. Exit status 77 means the check could not be made (skipped).
set -u
cmake=$1 build=$2 bindir=$3 datadir=$4 mandir=$5

for d in "$bindir" "$datadir" "$mandir"; do
  case $d in
  /*) echo "SKIP: $d is absolute, so an install prefix does not move it"; exit 77 ;;
  esac
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qe-install-XXXXXX") || exit 1
sock="qe-install-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail=0
prefix=$tmp/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  echo "cmake --install failed:"
  cat "$tmp/install.log"
  exit 1
fi
for f in "$bindir/qe" "$bindir/ririviv" "$bindir/qeconv" "$datadir/HELP0101.TXT" "$datadir/HELP0201.TXT" \
         "$datadir/HELP0301.TXT" "$datadir/QE.PAR" "$mandir/man1/qe.1" "$mandir/man1/ririviv.1" \
         "$mandir/man1/qeconv.1"; do
  if [ ! -f "$prefix/$f" ]; then
    echo "missing after install: $f"
    fail=1
  fi
done
for p in qe ririviv; do
  if [ ! -x "$prefix/$bindir/$p" ]; then
    echo "not executable: $bindir/$p"
    exit 1
  fi
done
# The spelling checker installed beside qe answers -h with its usage.
if ! "$prefix/$bindir/ririviv" -h | grep -q "^usage: ririviv "; then
  echo "the installed ririviv -h printed no usage"
  exit 1
fi
[ $fail -eq 0 ] || exit 1

# The installed program, started in a directory without help files, finds
# them under its own prefix (the build tree is out of its reach: the prefix
# is moved after the install).
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed (Debian package tmux)"
  exit 1
fi
moved=$tmp/moved
mv "$prefix" "$moved"
work=$tmp/work
mkdir "$work"
cp "$moved/$datadir/QE.PAR" "$work/"

t() { tmux -L "$sock" -f /dev/null "$@"; }
# The pane's lines, trailing empty lines left out.
screen() { t capture-pane -p -t main 2>/dev/null | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
# Polls the pane for text for up to 10 s.
wait_for() {
  i=0
  while [ $i -lt 500 ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.02
    i=$((i + 1))
  done
  return 1
}

# Polls the pane until text is no longer shown, for up to 10 s.
wait_gone() {
  i=0
  while [ $i -lt 500 ]; do
    screen | grep -qF -- "$1" || return 0
    sleep 0.02
    i=$((i + 1))
  done
  return 1
}

# The status line is off before the program starts, so it starts at 80x25.
t start-server \; set -sg escape-time 0 \; set -g remain-on-exit on \; set -g status off \; \
  new-session -d -s main -x 80 -y 25 -e LANG=C.UTF-8 \
  "cd '$work' && '$moved/$bindir/qe' -o; echo DONE-\$?; exec sleep 60"
t resize-window -t main -x 80 -y 25

if ! wait_for "Selection: 2"; then
  echo "the installed qe did not show its menu:"
  screen
  exit 1
fi
# A key that selects nothing offers the help; Y opens its first page.
t send-keys -t main -l x
if ! wait_for 'Would you like some "Help"?'; then
  echo "the help was not offered:"
  screen
  exit 1
fi
t send-keys -t main -l y
first=$(grep -m1 -v '^[[:space:]]*$' "$moved/$datadir/HELP0101.TXT" | tr -d '\r' | sed 's/^[[:space:]]*//;s/[[:space:]]*$//')
if ! wait_for "$first"; then
  echo "the installed qe did not show \"$first\" from $datadir/HELP0101.TXT:"
  screen
  exit 1
fi
# Escape closes the help; a key sent at once after it would make Alt-9.
t send-keys -t main Escape
if ! wait_gone "$first"; then
  echo "Escape did not close the help:"
  screen
  exit 1
fi
t send-keys -t main -l 9
if ! wait_for "DONE-0"; then
  echo "the installed qe did not end with status 0:"
  screen
  exit 1
fi
echo "install tree complete; the installed qe found its help in $datadir"

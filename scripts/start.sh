#!/usr/bin/env bash
# Installs what building qe needs, builds it (Release) and starts it in the
# user's working directory, ${XDG_DATA_HOME:-~/.local/share}/quorvel. The first
# time, and whenever one is missing there, the sample files (QE.PAR, the help
# files, LETTER.DOC) are copied into it; a file the user already has, in any
# letter case, is never replaced. The arguments are passed on to qe.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/setup-deps.sh"
build=$repo/build/start
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQE_TESTS=OFF -DQE_BENCH=OFF \
  >/dev/null
# The spelling checker is built beside qe, where qe looks for it; the
# print-image converter beside them, for print images made with qe.
cmake --build "$build" -j "$(nproc)" --target qe ririviv qeconv

data_home=${XDG_DATA_HOME:-}
# A relative XDG_DATA_HOME is not valid and is ignored.
[[ $data_home == /* ]] || data_home=$HOME/.local/share
work=$data_home/quorvel
mkdir -p "$work"
shopt -s nullglob
for src in "$repo"/sample/*; do
  name=${src##*/}
  # Backups, in-use markers and rescue files left in sample/ by earlier runs
  # are not sample files.
  case ${name^^} in
  *.BAK | *.\$\$\$ | *.R[0-9][0-9]) continue ;;
  esac
  [ -f "$src" ] || continue
  have=no
  for dst in "$work"/*; do
    dst=${dst##*/}
    if [ "${dst^^}" = "${name^^}" ]; then
      have=yes
      break
    fi
  done
  [ $have = yes ] || cp -- "$src" "$work/$name"
done
cd "$work"
exec "$build/qe" "$@"

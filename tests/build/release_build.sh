#!/bin/sh
# release_build.sh CMAKE SOURCE CXX: the README's Release build of the three
# programs, in a directory of its own, with every warning an error; fails
# when the build fails or the compiler writes a warning.
set -u
cmake=$1 src=$2 cxx=$3
dir=$(mktemp -d /tmp/qe-release-XXXXXX) || exit 1
trap 'rm -rf "$dir"' EXIT
if ! "$cmake" -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DQE_TESTS=OFF -DQE_BENCH=OFF -DQE_WERROR=ON >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  exit 1
fi
"$cmake" --build "$dir" -j 2 --target qe ririviv qeconv >"$dir/build.log" 2>&1
status=$?
if [ $status -ne 0 ] || grep -q "warning:" "$dir/build.log"; then
  echo "Release build: exit status $status"
  grep -B2 -A8 -E "warning:|error:" "$dir/build.log" | head -80
  exit 1
fi

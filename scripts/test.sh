#!/usr/bin/env bash
# Installs what is missing for the tests, then builds Quorvel twice (plain,
# and with AddressSanitizer and UndefinedBehaviorSanitizer), with every
# warning an error, and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/setup-deps.sh --tests
bash scripts/check-layers.sh
for cfg in release asan; do
  dir=build/$cfg
  san=OFF
  [ $cfg = asan ] && san=ON
  cmake -S . -B "$dir" -G Ninja -DQE_WERROR=ON -DQE_TESTS=ON -DQE_SANITIZE=$san \
    -DQE_BENCH=$([ $cfg = release ] && echo ON || echo OFF) >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

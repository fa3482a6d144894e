#!/usr/bin/env bash
# Installs what is missing, builds Quorvel and starts qe in the sample working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build/release -G Ninja -DQE_TESTS=OFF -DQE_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target qe
cd sample
exec ../build/release/qe "$@"

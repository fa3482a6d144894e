#!/usr/bin/env bash
# Installs what is missing for the tests, checks the layering and the
# formatting of the sources, then builds Quorvel twice (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer), with every warning an
# error, and runs every test in both builds; runs clang-tidy over the
# program's sources, and each fuzz target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/setup-deps.sh --tests
bash scripts/check-layers.sh
# Every tracked source is in the committed format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
for cfg in release asan; do
  dir=build/$cfg
  san=OFF
  [ $cfg = asan ] && san=ON
  cmake -S . -B "$dir" -G Ninja -DQE_WERROR=ON -DQE_TESTS=ON -DQE_SANITIZE=$san \
    -DQE_BENCH=$([ $cfg = release ] && echo ON || echo OFF) >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# clang-tidy with the checks of .clang-tidy over the program's sources (not
# the tests'), from the release build's compile database; a finding fails.
program="^$PWD/(app|commands|convert|core|docs|editor|platform|print|spell|term|text|ui)/"
if ! run-clang-tidy -quiet -j "$jobs" -p build/release "$program" >build/release/clang-tidy.log 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' build/release/clang-tidy.log |
    grep -vE '^(clang-tidy[-0-9]* |[0-9]+ warnings? (and [0-9]+ errors? )?generated)' >&2
  exit 1
fi

# The fuzz targets, built with clang and its sanitizers, run side by side for
# fuzz_time seconds each, from the committed inputs under fuzz/corpus/ and
# seeds made here from the sample and golden files; a crash, a leak, undefined
# behaviour or an input slower than 10 s fails the run.
fuzz=build/fuzz
fuzz_time=25
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQE_FUZZ=ON -DQE_WERROR=ON \
  -DQE_TESTS=OFF -DQE_BENCH=OFF >/dev/null
targets=()
for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
cmake --build "$fuzz" -j "$jobs" --target "${targets[@]}"
rm -rf "$fuzz/seeds" "$fuzz/corpus" "$fuzz/artifacts"
mkdir -p "$fuzz/seeds/print_stream_fuzz" "$fuzz/seeds/doc_fuzz" "$fuzz/artifacts"
cp tests/print/golden/*.PRN "$fuzz/seeds/print_stream_fuzz/"
# doc_fuzz: a leading byte of steps, 3 bytes a step, then the file; each
# document loaded as it is and with one edit of every kind, and one too large
# for the store (which also lets the fuzzer make inputs that large).
for f in sample/LETTER.DOC tests/print/golden/*.DOC; do
  b=$(basename "$f" .DOC)
  { printf '\0'; cat "$f"; } >"$fuzz/seeds/doc_fuzz/$b"
  { printf '\6\0\3\1\2\5\203\3\1\0\4\2\5\5\4\1\1\0\4'; cat "$f"; } >"$fuzz/seeds/doc_fuzz/$b.edits"
done
{ printf '\0'; for _ in $(seq 20); do cat sample/LETTER.DOC; done; } >"$fuzz/seeds/doc_fuzz/FULL"
pids=()
for t in "${targets[@]}"; do
  # New inputs go into the first directory, which starts empty; the paths are
  # absolute, as a target may work in a directory of its own.
  dirs=("$PWD/$fuzz/corpus/$t" "$PWD/$fuzz/seeds/$t")
  [ -d "fuzz/corpus/$t" ] && dirs+=("$PWD/fuzz/corpus/$t")
  mkdir -p "${dirs[@]:0:2}"
  "$fuzz/$t" -max_total_time=$fuzz_time -timeout=10 -artifact_prefix="$PWD/$fuzz/artifacts/$t-" \
    "${dirs[@]}" >"$fuzz/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "${targets[$i]} failed; its input is in $fuzz/artifacts/:" >&2
    grep -v '^#' "$fuzz/${targets[$i]}.log" | tail -40 >&2
    failed=1
  fi
done
[ $failed -eq 0 ]

#!/usr/bin/env bash
# Installs the Debian packages that building qe needs; with --tests also those
# that the tests, the benchmarks, the fuzz targets and the manual page check need.
# Only missing packages are installed (apt-get, through sudo when not root).
set -euo pipefail
# The program: a C++20 compiler with its standard library, CMake and Ninja;
# the spelling checker: hunspell (found through pkg-config) and its US
# English dictionary; fontconfig, zlib and the DejaVu fonts for printing to PDF.
pkgs=(g++ cmake ninja-build pkg-config libhunspell-dev hunspell-en-us libfontconfig-dev zlib1g-dev fonts-dejavu-core)
# Document export: libzip writes the ODT and DOCX archives.
pkgs+=(libzip-dev)
case "${1:-}" in
"") ;;
--tests)
  # GoogleTest, Google Benchmark, libvterm (found through pkg-config), the
  # terminals the tests drive, clang with its sanitizer and fuzzer runtimes,
  # clang-tidy and clang-format (and git, which lists the sources they check),
  # man with groff for the manual page check, a private CUPS scheduler (its
  # pass-through filter is in cups-core-drivers) for the printer test, and
  # poppler's tools that read the PDFs back.
  pkgs+=(googletest libgtest-dev libbenchmark-dev libvterm-dev tmux screen
         clang libclang-rt-dev clang-tidy clang-format git
         man-db groff-base cups-daemon cups-client cups-core-drivers
         poppler-utils)
  # xterm on a virtual X server, with X key events, and a font for it.
  pkgs+=(xvfb xterm xdotool)
  # libfaketime, so that a program in a terminal reads a clock the test sets.
  pkgs+=(libfaketime)
  # The readers that check the document export: pandoc, and LibreOffice's
  # headless converter (poppler-utils is above).
  pkgs+=(pandoc libreoffice-writer-nogui)
  ;;
*)
  echo "usage: $0 [--tests]" >&2
  exit 2
  ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"

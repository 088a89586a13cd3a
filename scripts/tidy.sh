#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy (names, reserved identifiers) over every source of
# the core, the windows, the command line, the tests and the benchmarks.
#   scripts/tidy.sh BUILD_DIR            the whole tree (BUILD_DIR holds compile_commands.json)
#   scripts/tidy.sh BUILD_DIR FILE...    only these files
# Exit 0 when clean, 1 with the reports otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:?usage: scripts/tidy.sh BUILD_DIR [FILE...]}
shift
if [[ ! -f "$BUILD/compile_commands.json" ]]; then
  echo "tidy: $BUILD/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi
RUN_CLANG_TIDY=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [[ -z "$RUN_CLANG_TIDY" ]]; then
  echo "tidy: run-clang-tidy not found (Debian package clang-tidy)" >&2
  exit 1
fi
if (($# > 0)); then
  files=("$@")
else
  files=("^$(pwd)/(src|gui|cli|tests|bench)/")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$RUN_CLANG_TIDY" -p "$BUILD" -j "$(nproc)" -quiet "${files[@]}" >"$log" 2>&1 || status=$?
# The reports without colours, each once (a header is seen by many files).
reports=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): ' | sort -u || true)
if ((status != 0)) || [[ -n "$reports" ]]; then
  if [[ -n "$reports" ]]; then
    echo "$reports"
    echo "tidy: $(wc -l <<<"$reports") report(s)" >&2
  else
    cat "$log" >&2
  fi
  exit 1
fi
echo "tidy: clean"

#!/usr/bin/env bash
# Analysis benchmark (Release build).
#   bench/analysis.sh DIR [DIR ...]   every .php file under each DIR: our tokenizer and the whole
#                                     analysis (tokenize, check, parse) against PHP's own lexer
#                                     (token_get_all of php-cli) over the same files, with the
#                                     ratio; then the count of each distinct error message
#   bench/analysis.sh --linear        generated files of 10k, 50k and 150k characters
# Build directory: $VINTREL_BENCH_BUILD_DIR (default build-bench). Both sides are timed
# $VINTREL_BENCH_RUNS times (default 20) over all files, and the best run counts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh php-cli
BUILD=${VINTREL_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_GUI=OFF -DVINTREL_TESTS=OFF \
      -DVINTREL_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_analysis -j "${VINTREL_BENCH_JOBS:-2}" >/dev/null
BIN="$BUILD/bin/bench_analysis"
RUNS=${VINTREL_BENCH_RUNS:-20}

if [ "${1:-}" = "--linear" ]; then
  "$BIN" linear
  exit 0
fi
if [ $# -eq 0 ]; then
  echo "usage: bench/analysis.sh DIR [DIR ...] | --linear" >&2
  exit 2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for dir in "$@"; do
  echo "== $dir"
  find "$dir" -type f -name '*.php' | LC_ALL=C sort >"$tmp/list"
  "$BIN" files "$tmp/list" "$RUNS" | tee "$tmp/ours"
  php -d memory_limit=-1 bench/php_lexer.php "$tmp/list" "$RUNS" | tee "$tmp/php"
  ours=$(sed -n 's/.*analyse_seconds=\([0-9.]*\).*/\1/p' "$tmp/ours")
  tok=$(sed -n 's/.*tokenize_seconds=\([0-9.]*\).*/\1/p' "$tmp/ours")
  php=$(sed -n 's/.*php_seconds=\([0-9.]*\).*/\1/p' "$tmp/php")
  awk -v o="$ours" -v t="$tok" -v p="$php" 'BEGIN {
    printf "ratio tokenize / php token_get_all   %.2f\n", t / p
    printf "ratio analyse  / php token_get_all   %.2f\n", o / p }'
  echo "-- error messages"
  "$BIN" errors "$dir"
done

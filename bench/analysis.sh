#!/usr/bin/env bash
# Analysis benchmark (Release build).
#   bench/analysis.sh DIR [DIR ...]   every .php file under each DIR: our tokenizer and the whole
#                                     analysis (tokenize, check, parse) against PHP's own lexer
#                                     (token_get_all of php-cli) over the same files, with the
#                                     ratio; then the count of each distinct error message
#   bench/analysis.sh --linear        generated files of 10k, 50k and 150k characters
# Build directory: $VINTREL_BENCH_BUILD_DIR (default build-bench). Both sides are timed
# $VINTREL_BENCH_RUNS times (default 20) over all files, in $VINTREL_BENCH_ROUNDS rounds
# (default 3) that take turns between the two, and the best run of all rounds counts: a busy
# moment of the machine then does not fall on one side only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh php-cli
BUILD=${VINTREL_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_GUI=OFF -DVINTREL_TESTS=OFF \
      -DVINTREL_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_analysis -j "${VINTREL_BENCH_JOBS:-2}" >/dev/null
BIN="$BUILD/bin/bench_analysis"
RUNS=${VINTREL_BENCH_RUNS:-20}
ROUNDS=${VINTREL_BENCH_ROUNDS:-3}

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
  : >"$tmp/rounds"
  for round in $(seq "$ROUNDS"); do
    if [ "$round" = 1 ]; then
      "$BIN" files "$tmp/list" "$RUNS" | tee "$tmp/ours"
      php -d memory_limit=-1 bench/php_lexer.php "$tmp/list" "$RUNS" | tee "$tmp/php"
    else
      "$BIN" files "$tmp/list" "$RUNS" >"$tmp/ours"
      php -d memory_limit=-1 bench/php_lexer.php "$tmp/list" "$RUNS" >"$tmp/php"
    fi
    o=$(sed -n 's/.*analyse_seconds=\([0-9.]*\).*/\1/p' "$tmp/ours")
    t=$(sed -n 's/.*tokenize_seconds=\([0-9.]*\).*/\1/p' "$tmp/ours")
    p=$(sed -n 's/.*php_seconds=\([0-9.]*\).*/\1/p' "$tmp/php")
    echo "round $round: analyse $o s, tokenize $t s, php token_get_all $p s"
    echo "$o $t $p" >>"$tmp/rounds"
  done
  ours=$(awk 'NR == 1 || $1 < m { m = $1 } END { print m }' "$tmp/rounds")
  tok=$(awk 'NR == 1 || $2 < m { m = $2 } END { print m }' "$tmp/rounds")
  php=$(awk 'NR == 1 || $3 < m { m = $3 } END { print m }' "$tmp/rounds")
  echo "best of all rounds: analyse $ours s, tokenize $tok s, php token_get_all $php s"
  awk -v o="$ours" -v t="$tok" -v p="$php" 'BEGIN {
    printf "ratio tokenize / php token_get_all   %.2f\n", t / p
    printf "ratio analyse  / php token_get_all   %.2f\n", o / p }'
  echo "-- error messages"
  "$BIN" errors "$dir"
done

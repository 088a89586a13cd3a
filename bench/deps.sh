#!/usr/bin/env bash
# Figures of `vintrel deps` and `vintrel used` on one type of a snapshot of DIR: the wall-clock
# time of each whole command (start, connection, reading the tables, the walk, the output) as
# the best and the median of five runs, with the rows it printed.
#   bench/deps.sh DIR [TYPE]
# TYPE defaults to Illuminate\Foundation\Application (php-laravel-framework); the list is its
# whole walk (no --depth), the graph has the default depth 2. DIR is put (as hard links, or copied) into a temporary
# project directory (the .code storage directory goes there, never into DIR) and snapshotted
# once, untimed, against a private MariaDB server of a temporary config.ini, with a Release
# build in ${VINTREL_BENCH_BUILD_DIR:-build-bench}.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -d "$1" ]; then
  echo "usage: bench/deps.sh DIR [TYPE]" >&2
  exit 2
fi
TYPE=${2:-'Illuminate\Foundation\Application'}
RUNS=5

. bench/lib.sh
bench_build OFF vintrel
bench_work vnt-depsbench
bench_take_in "$(realpath "$1")" "$PROJECT/$(basename "$(realpath "$1")")"

"$VINTREL" --config "$CONFIG" server start >/dev/null
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null
"$VINTREL" --config "$CONFIG" snapshot "$PROJECT" >"$WORK/snapshot.txt" 2>&1 || {
  cat "$WORK/snapshot.txt" >&2
  exit 1
}

# time_command LABEL ARGS...: runs `vintrel ARGS` RUNS times; prints the best and median
# seconds and the lines of its output.
time_command() {
  local label=$1
  shift
  local times=() start end lines
  for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    "$VINTREL" --config "$CONFIG" "$@" >"$WORK/out.txt"
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  lines=$(wc -l <"$WORK/out.txt")
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v lines="$lines" '
    { t[NR] = $1 }
    END { printf "%-28s best %.3f s  median %.3f s  (%d lines)\n", label, t[1], t[int((NR + 1) / 2)], lines }'
}

echo "Directory:  $1"
echo "Type:       $TYPE"
"$VINTREL" --config "$CONFIG" query "$PROJECT" "SELECT COUNT(*) AS dpc_rows FROM dpc" | sed 's/^/Snapshot:   /'
time_command "deps (text, whole walk)" deps "$PROJECT" "$TYPE"
time_command "deps --format json" deps "$PROJECT" "$TYPE" --format json
time_command "deps --format svg (depth 2)" deps "$PROJECT" "$TYPE" --format svg
time_command "used (text)" used "$PROJECT" "$TYPE"
time_command "used --format json" used "$PROJECT" "$TYPE" --format json
"$VINTREL" --config "$CONFIG" deps "$PROJECT" "$TYPE" --format json >"$WORK/deps.json"
echo "Deepest level of the walk: $(grep -o '"dpc_level":[0-9]*' "$WORK/deps.json" | cut -d: -f2 | sort -n | tail -1)"

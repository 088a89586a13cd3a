#!/usr/bin/env bash
# Per-file cost of code shapes (Release build): one PHP file per shape, each just under the
# analysis limit (bench/shapes.py), snapshotted as a project of its own. Prints, per shape, the
# seconds of the file phase (analysis and rows) and the program's own CPU seconds, as the median
# of ROUNDS interleaved rounds, and both as a ratio to the one-class file ("trivial"), which
# carries the fixed cost of a run. A shape whose ratio grows with its size is a superlinear path.
#   bench/shapes.sh [ROUNDS]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
ROUNDS=${1:-3}
bench_build OFF vintrel
bench_work vnt-shapes
mapfile -t SHAPES < <(python3 bench/shapes.py "$WORK/shapes")
declare -A PHASE CPU
for ((round = 1; round <= ROUNDS; round++)); do
  for shape in "${SHAPES[@]}"; do
    dir="$WORK/shapes/$shape"
    /usr/bin/time -f "%U %S" -o "$WORK/time" "$VINTREL" --config "$CONFIG" snapshot "$dir" --stats >"$WORK/out" 2>&1
    PHASE[$shape]+="$(awk '/Phase Reading files/ {print $4}' "$WORK/out") "
    CPU[$shape]+="$(awk '{print $1 + $2}' "$WORK/time") "
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
base_phase=$(echo "${PHASE[trivial]}" | median)
base_cpu=$(echo "${CPU[trivial]}" | median)
printf "%-12s %10s %8s %10s %8s\n" shape "file s" ratio "cpu s" ratio
for shape in "${SHAPES[@]}"; do
  p=$(echo "${PHASE[$shape]}" | median)
  c=$(echo "${CPU[$shape]}" | median)
  printf "%-12s %10.3f %8.1f %10.2f %8.1f\n" "$shape" "$p" "$(echo "$p / ($base_phase + 0.001)" | bc -l)" \
    "$c" "$(echo "$c / ($base_cpu + 0.01)" | bc -l)"
done

#!/usr/bin/env bash
# Data browser figures (bench_browse) on a snapshot of one or more directories taken together
# as one project: the largest table loaded, first screen, sorts, filters, memory per row; then
# the same for the tables named in VINTREL_BENCH_TABLES (default: method, a wide table).
#   bench/browse.sh DIR [DIR ...]
# A directory given more than once is taken once more each time (to reach a million rows).
# The directories are put (as hard links, or copied) into a temporary project directory (the .code storage directory
# goes there, never into DIR) and snapshotted once, untimed, against a private MariaDB server of
# a temporary config.ini, with a Release build in ${VINTREL_BENCH_BUILD_DIR:-build-bench}.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: bench/browse.sh DIR [DIR ...]" >&2
  exit 2
fi
for d in "$@"; do
  [ -d "$d" ] || { echo "bench/browse.sh: not a directory: $d" >&2; exit 2; }
done

. bench/lib.sh
bench_build ON vintrel bench_browse
BENCH=$(realpath "$BUILD/bin/bench_browse")

bench_work vnt-brbench
i=0
for d in "$@"; do
  i=$((i + 1))
  abs=$(realpath "$d")
  name=$(basename "$abs")
  [ -e "$PROJECT/$name" ] && name="$name-$i"
  bench_take_in "$abs" "$PROJECT/$name"
done

"$VINTREL" --config "$CONFIG" server start >/dev/null
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null
"$VINTREL" --config "$CONFIG" snapshot "$PROJECT" >"$WORK/snapshot.txt" 2>&1 || {
  cat "$WORK/snapshot.txt" >&2
  exit 1
}
echo "Directories:            $*"
"$BENCH" "$CONFIG" "$PROJECT"
for table in ${VINTREL_BENCH_TABLES-method}; do
  echo
  "$BENCH" "$CONFIG" "$PROJECT" "$table"
done

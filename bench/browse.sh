#!/usr/bin/env bash
# Data browser figures (bench_browse) on a snapshot of one or more directories taken together
# as one project: the largest table loaded, first screen, sorts, filters, memory per row; then
# the same for the tables named in VINTREL_BENCH_TABLES (default: method, a wide table).
#   bench/browse.sh DIR [DIR ...]
# A directory given more than once is taken once more each time (to reach a million rows).
# The directories are linked into a temporary project directory (the .code storage directory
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

BUILD=${VINTREL_BENCH_BUILD_DIR:-build-bench}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_GUI=OFF \
    -DVINTREL_TESTS=OFF -DVINTREL_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" --target vintrel bench_browse >/dev/null
VINTREL=$(realpath "$BUILD/bin/vintrel")
BENCH=$(realpath "$BUILD/bin/bench_browse")

# A short path: the private server's socket lives below it.
WORK=$(mktemp -d /tmp/vnt-brbench-XXXXXX)
CONFIG="$WORK/config.ini"
cleanup() {
  "$VINTREL" --config "$CONFIG" server stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PROJECT="$WORK/project"
mkdir -p "$PROJECT"
i=0
for d in "$@"; do
  i=$((i + 1))
  abs=$(realpath "$d")
  name=$(basename "$abs")
  [ -e "$PROJECT/$name" ] && name="$name-$i"
  ln -s "$abs" "$PROJECT/$name"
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

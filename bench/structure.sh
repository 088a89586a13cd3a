#!/usr/bin/env bash
# Node structure validation benchmark (Release build).
#   bench/structure.sh DIR STRUCTURE_XML
# Takes a snapshot of DIR (made a project first when needed) with the node structure
# STRUCTURE_XML as DIR/.code/structure.xml, then times `vintrel validate DIR --only structure`
# (loading the tables included) and the whole `vintrel validate DIR`, and prints the figures:
# findings per rule, wall time and peak memory of each. The configuration is a private one in a
# temporary directory ($VINTREL_BENCH_CONFIG to use another), so the private server is its own.
# Example: bench/structure.sh /path/to/php-illuminate bench/data/illuminate-structure.xml
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: bench/structure.sh DIR STRUCTURE_XML" >&2
  exit 2
fi
DIR=$(realpath "$1")
STRUCTURE=$(realpath "$2")
scripts/deps.sh time
BUILD=${VINTREL_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target vintrel >/dev/null
BIN="$(pwd)/$BUILD/bin/vintrel"
tmp=$(mktemp -d)
CONFIG=${VINTREL_BENCH_CONFIG:-$tmp/config.ini}
trap '"$BIN" --config "$CONFIG" server stop >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT

"$BIN" --config "$CONFIG" snapshot "$DIR" >/dev/null
cp "$STRUCTURE" "$DIR/.code/structure.xml"
"$BIN" --config "$CONFIG" structure "$DIR" >/dev/null || { "$BIN" --config "$CONFIG" structure "$DIR"; exit 1; }

measure() {
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$BIN" --config "$CONFIG" validate "$DIR" "$@" --format json \
    >"$tmp/out.json" 2>"$tmp/err" || true
  read -r seconds kb < <(tail -n 1 "$tmp/time")
  echo "== $label: $(wc -l <"$tmp/out.json") findings, ${seconds} s wall, peak $((kb / 1024)) MB"
  python3 - "$tmp/out.json" <<'PY'
import collections, json, sys
rules = collections.Counter()
for line in open(sys.argv[1]):
    row = json.loads(line)
    rules[row["group_name"] + "/" + row["rule_name"]] += 1
for rule, count in rules.most_common(12):
    print(f"   {count:7d}  {rule}")
PY
}
echo "nodes: $("$BIN" --config "$CONFIG" query "$DIR" "SELECT COUNT(*) AS n FROM node" | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["n"])')"
measure "structure only" --only structure
measure "whole validation"

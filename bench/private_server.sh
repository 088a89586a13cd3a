#!/usr/bin/env bash
# Times the private MariaDB server as users meet it through the command line:
#   first use  (`vintrel server start` on a new directory: initialise + start)
#   warm start (`vintrel server start` on an initialised, stopped directory)
#   reuse      (`vintrel server start` while it runs)
#   stop       (`vintrel server stop`)
# Usage: bench/private_server.sh [VINTREL_BINARY] [ROUNDS]
set -euo pipefail
BIN=${1:-build/bin/vintrel}
ROUNDS=${2:-5}
WORK=$(mktemp -d /tmp/vnt-bench-XXXXXX)
trap '"$BIN" --config "$WORK/c/config.ini" server stop >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

ms() { date +%s%N; }
run() {  # prints milliseconds taken by `vintrel --config $1 server $2`
  local t0 t1
  t0=$(ms)
  "$BIN" --config "$1" server "$2" >/dev/null
  t1=$(ms)
  echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

first=() warm=() reuse=() stop=()
for r in $(seq "$ROUNDS"); do
  rm -rf "$WORK/c"
  mkdir -p "$WORK/c"
  cfg="$WORK/c/config.ini"
  first+=("$(run "$cfg" start)")
  reuse+=("$(run "$cfg" start)")
  stop+=("$(run "$cfg" stop)")
  warm+=("$(run "$cfg" start)")
  stop+=("$(run "$cfg" stop)")
done
echo "rounds: $ROUNDS (milliseconds, median [all])"
echo "first use : $(printf '%s\n' "${first[@]}" | median) [${first[*]}]"
echo "warm start: $(printf '%s\n' "${warm[@]}" | median) [${warm[*]}]"
echo "reuse     : $(printf '%s\n' "${reuse[@]}" | median) [${reuse[*]}]"
echo "stop      : $(printf '%s\n' "${stop[@]}" | median) [${stop[*]}]"

#!/usr/bin/env bash
# Times `vintrel validate` (loading the snapshot tables included) against
# `phpmd DIR text cleancode,codesize,naming,unusedcode` on the same files.
#   bench/validate.sh DIR
# DIR is put (as hard links, or copied) into a temporary project directory (its .code storage directory goes there,
# never into DIR) and snapshotted once, untimed, against a private MariaDB server of a
# temporary config.ini, with a Release build in ${VINTREL_BENCH_BUILD_DIR:-build-bench}.
# Prints: PHP files, rows of the tables the checks read, findings in all and per rule set, the
# wall time and peak memory of each step, and the ratio phpmd / vintrel.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: bench/validate.sh DIR" >&2
  exit 2
fi
DIR=$(realpath "$1")

scripts/deps.sh phpmd time

. bench/lib.sh
bench_build OFF vintrel

bench_work vnt-vbench
bench_take_in "$DIR" "$PROJECT/$(basename "$DIR")"
PHP_FILES=$(find -L "$PROJECT" -name '.*' -prune -o -type f -name '*.php' -print | wc -l)

"$VINTREL" --config "$CONFIG" server start >/dev/null
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null
"$VINTREL" --config "$CONFIG" snapshot "$PROJECT" >"$WORK/snapshot.txt" 2>&1 || {
  cat "$WORK/snapshot.txt" >&2
  exit 1
}

q() { "$VINTREL" --config "$CONFIG" query "$PROJECT" "$1" | sed -n 's/.*":"\([^"]*\)".*/\1/p'; }
ROWS=$(q "SELECT (SELECT COUNT(*) FROM file) + (SELECT COUNT(*) FROM name_space) +
  (SELECT COUNT(*) FROM name_space_usage) + (SELECT COUNT(*) FROM const) + (SELECT COUNT(*) FROM enum) +
  (SELECT COUNT(*) FROM class) + (SELECT COUNT(*) FROM interface) + (SELECT COUNT(*) FROM trait) +
  (SELECT COUNT(*) FROM property) + (SELECT COUNT(*) FROM method) + (SELECT COUNT(*) FROM argument) +
  (SELECT COUNT(*) FROM var_usage) + (SELECT COUNT(*) FROM string) + (SELECT COUNT(*) FROM object_create) +
  (SELECT COUNT(*) FROM if_condition) + (SELECT COUNT(*) FROM ternary_operator) +
  (SELECT COUNT(*) FROM function_call) + (SELECT COUNT(*) FROM method_call) +
  (SELECT COUNT(*) FROM error_handling) + (SELECT COUNT(*) FROM return_statement) +
  (SELECT COUNT(*) FROM loop_condition) AS n")

wall_of() {  # elapsed "h:mm:ss" or "m:ss.ss" of /usr/bin/time -v, in seconds
  sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }'
}
rss_of() { echo $(( $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$1") / 1024 )); }

STATUS=0
/usr/bin/time -v -o "$WORK/vtime.txt" "$VINTREL" --config "$CONFIG" validate "$PROJECT" \
  >"$WORK/findings.txt" 2>"$WORK/verr.txt" || STATUS=$?
if [ "$STATUS" -gt 1 ]; then
  echo "vintrel validate failed (exit $STATUS):" >&2
  cat "$WORK/verr.txt" >&2
  exit 1
fi
VWALL=$(wall_of "$WORK/vtime.txt")

# phpmd exits 0 without and 2 with violations, 3 when it also met files it could not process;
# anything else is a failure of its own.
PSTATUS=0
/usr/bin/time -v -o "$WORK/ptime.txt" phpmd "$DIR" text cleancode,codesize,naming,unusedcode \
  >"$WORK/phpmd.txt" 2>"$WORK/phpmd.err" || PSTATUS=$?
PWALL=$(wall_of "$WORK/ptime.txt")
PFINDINGS=$(grep -c . "$WORK/phpmd.txt" || true)

echo "Directory:                 $DIR"
echo "PHP files:                 $PHP_FILES"
echo "Rows the checks read:      $ROWS"
echo "vintrel findings:          $(tail -1 "$WORK/findings.txt")"
echo "  per rule set:"
sed -n 's/.*\[\([a-z_]*\)\/[a-z_]*\]$/\1/p' "$WORK/findings.txt" | sort | uniq -c | sort -rn |
  awk '{ printf "    %-20s %d\n", $2, $1 }'
echo "vintrel validate:          ${VWALL} s, peak memory $(rss_of "$WORK/vtime.txt") MB"
if [ "$PSTATUS" -le 3 ] && [ "$PSTATUS" -ne 1 ]; then
  echo "phpmd (4 rule sets):       ${PWALL} s, peak memory $(rss_of "$WORK/ptime.txt") MB, $PFINDINGS output lines"
  [ "$PSTATUS" -eq 3 ] && echo "  (phpmd reported files it could not process)"
  awk -v v="$VWALL" -v p="$PWALL" 'BEGIN { if (v > 0) printf "Ratio phpmd / vintrel:     %.1f\n", p / v }'
else
  echo "phpmd (4 rule sets):       failed (exit $PSTATUS) after ${PWALL} s, so no ratio:"
  grep -m 3 -E 'Exception|Error|error' "$WORK/phpmd.err" | cut -c1-200 | sed 's/^/  /' || true
fi

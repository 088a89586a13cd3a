#!/usr/bin/env bash
# Times `vintrel snapshot` over one or more directories taken together as one project, and
# `pdepend --summary-xml` over the same directories for comparison.
#   bench/snapshot.sh DIR [DIR ...]
#   bench/snapshot.sh --update DIR [DIR ...]
# The directories are put (as hard links, or copied) into a temporary project directory (the .code storage directory
# goes there, never into DIR), the snapshot runs against a private MariaDB server of a
# temporary config.ini (started before the timing), with a Release build in
# ${VINTREL_BENCH_BUILD_DIR:-build-bench}. Prints: PHP files, rows written (all tables),
# wall time, files/s, rows/s, peak memory of vintrel, the share of time spent in the
# database, pdepend's time and the ratio; then checks that every .php file has its `file`
# row and that the run wrote every row (it ends "Import ready").
# VINTREL_BENCH_PDEPEND=0 leaves pdepend out (for repeated runs of the snapshot alone).
# --update times `vintrel snapshot --update` instead: a full snapshot, then an update after one
# PHP file changed (a file of the project directory itself, so DIR stays untouched), then an
# update with nothing changed; beside them the time of scanning and hashing every .php file
# (find and md5sum), the floor of an update. Prints the four times and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
UPDATE_MODE=0
if [ "${1:-}" = "--update" ]; then
  UPDATE_MODE=1
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: bench/snapshot.sh [--update] DIR [DIR ...]" >&2
  exit 2
fi
for d in "$@"; do
  [ -d "$d" ] || { echo "bench/snapshot.sh: not a directory: $d" >&2; exit 2; }
done

# pdepend needs PHP's DOM extension (php-xml), which it only recommends.
if [ $UPDATE_MODE = 0 ]; then scripts/deps.sh pdepend php-xml time; else scripts/deps.sh time; fi

. bench/lib.sh
bench_build OFF vintrel

bench_work vnt-bench
PDEPEND_DIRS=""
i=0
for d in "$@"; do
  i=$((i + 1))
  abs=$(realpath "$d")
  name=$(basename "$abs")
  [ -e "$PROJECT/$name" ] && name="$name-$i"
  bench_take_in "$abs" "$PROJECT/$name"
  PDEPEND_DIRS="${PDEPEND_DIRS:+$PDEPEND_DIRS,}$abs"
done
# The files the scan takes: *.php outside directories whose name starts with ".".
PHP_FILES=$(find -L "$PROJECT" -name '.*' -prune -o -type f -name '*.php' -print | wc -l)

"$VINTREL" --config "$CONFIG" server start >/dev/null
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null

if [ $UPDATE_MODE = 1 ]; then
  # The one file that changes, beside the directories taken in.
  printf '<?php\nclass BenchTouched\n{\n    public function a(): int\n    {\n        return 1;\n    }\n}\n' \
    >"$PROJECT/BenchTouched.php"
  PHP_FILES=$((PHP_FILES + 1))
  seconds_of() {  # seconds of the command's wall time; its output in $WORK/$1.out
    local name=$1
    shift
    local start end
    start=$(date +%s.%N)
    "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
  }
  FULL=$(seconds_of full "$VINTREL" --config "$CONFIG" snapshot "$PROJECT")
  printf '<?php\nclass BenchTouched\n{\n    public function a(): int\n    {\n        return 2;\n    }\n\n    public function b(): void\n    {\n    }\n}\n' \
    >"$PROJECT/BenchTouched.php"
  ONE=$(seconds_of one "$VINTREL" --config "$CONFIG" snapshot "$PROJECT" --update --stats)
  NONE=$(seconds_of none "$VINTREL" --config "$CONFIG" snapshot "$PROJECT" --update)
  SCAN=$(seconds_of scan sh -c "find -L '$PROJECT' -name '.*' -prune -o -type f -name '*.php' -print0 | xargs -0 md5sum")
  echo "Directories:            $*"
  echo "PHP files:              $PHP_FILES"
  echo "Full snapshot:          ${FULL} s ($(grep -E '^Import (ready|stopped)' "$WORK/full.out" "$WORK/full.err" | head -1 | sed 's/^[^:]*://'))"
  echo "Update, one changed:    ${ONE} s ($(grep -h '^Updated:' "$WORK/one.out" || cat "$WORK/one.err"))"
  sed -n 's/^Phase \(.*\): \(.*\)$/  phase \1: \2/p' "$WORK/one.out"
  echo "Update, none changed:   ${NONE} s ($(grep -h '^Updated:' "$WORK/none.out" || cat "$WORK/none.err"))"
  echo "Scan and hash (find, md5sum): ${SCAN} s"
  awk -v f="$FULL" -v o="$ONE" -v n="$NONE" -v s="$SCAN" 'BEGIN {
    if (f > 0) printf "Update/full (one changed): %.3f\n", o / f
    if (s > 0) printf "Update (none changed)/scan and hash: %.2f\n", n / s }'
  status=0
  grep -q '^Updated: 1 new or changed, 0 deleted' "$WORK/one.out" || { echo "CHECK FAILED: the update did not take one changed file" >&2; status=1; }
  grep -q '^Updated: 0 new or changed, 0 deleted' "$WORK/none.out" || { echo "CHECK FAILED: the second update saw changes" >&2; status=1; }
  FILE_ROWS=$("$VINTREL" --config "$CONFIG" query "$PROJECT" "SELECT COUNT(*) AS n FROM file" | sed -n 's/.*":"\([^"]*\)".*/\1/p')
  [ "$FILE_ROWS" = "$PHP_FILES" ] || { echo "CHECK FAILED: $PHP_FILES .php files but $FILE_ROWS file rows" >&2; status=1; }
  exit $status
fi

/usr/bin/time -v -o "$WORK/time.txt" "$VINTREL" --config "$CONFIG" snapshot "$PROJECT" --stats \
  >"$WORK/out.txt" 2>"$WORK/err.txt" || true
OUT=$(cat "$WORK/out.txt")
ERR=$(cat "$WORK/err.txt")  # "Import stopped" and its reason go to stderr
field() { printf '%s\n' "$OUT" | sed -n "s/^$1: //p" | head -1; }
wall_of() {  # elapsed "h:mm:ss" or "m:ss.ss" of /usr/bin/time -v, in seconds
  sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }'
}
WALL=$(wall_of "$WORK/time.txt")
RSS_KB=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
ROWS=$(field "Rows written")
UPDATED=$(field "Rows updated")
ELAPSED=$(field "Elapsed seconds")
DB_SHARE=$(field "Database share")
DB_SECONDS=$(field "Database seconds")

q() { "$VINTREL" --config "$CONFIG" query "$PROJECT" "$1" | sed -n 's/.*":"\([^"]*\)".*/\1/p'; }
FILE_ROWS=$(q "SELECT COUNT(*) AS n FROM file")
ERROR_FILES=$(q "SELECT COUNT(*) AS n FROM file WHERE has_error='1'")
TABLE_ROWS=$(q "SELECT SUM(table_rows) AS n FROM information_schema.tables WHERE table_schema = DATABASE()")

PDEPEND_OK=1
RUN_PDEPEND=${VINTREL_BENCH_PDEPEND:-1}
[ "$RUN_PDEPEND" = 0 ] || /usr/bin/time -v -o "$WORK/ptime.txt" pdepend --summary-xml="$WORK/pdepend.xml" "$PDEPEND_DIRS" \
  >"$WORK/pdepend.out" 2>&1 || PDEPEND_OK=0
[ -s "$WORK/pdepend.xml" ] || PDEPEND_OK=0
PWALL=$([ "$RUN_PDEPEND" = 0 ] || wall_of "$WORK/ptime.txt")

echo "Directories:            $*"
echo "PHP files:              $PHP_FILES"
echo "Outcome:                $(printf '%s\n%s\n' "$OUT" "$ERR" | grep -E '^Import (ready|stopped)' | head -1)"
printf '%s\n' "$ERR" | grep -A1 '^Import stopped' | tail -n +2 | sed 's/^/Stopped because:        /' || true
echo "Files with analysis errors (stored with has_error): $ERROR_FILES"
echo "Rows written:           $ROWS (all tables; estimate from the server: ${TABLE_ROWS:-?})"
echo "Wall time:              ${WALL} s (import itself ${ELAPSED} s)"
echo "Rows updated:           $UPDATED"
awk -v f="$PHP_FILES" -v r="$ROWS" -v u="$UPDATED" -v w="$WALL" 'BEGIN {
  if (w > 0) printf "Files/s:                %.0f\nRows/s:                 %.0f\nDatabase rows/s:        %.0f (inserted plus updated)\n", f / w, r / w, (r + u) / w }'
echo "Peak memory (vintrel):  $((RSS_KB / 1024)) MB"
echo "Time in the database:   ${DB_SECONDS} s (${DB_SHARE} of the import)"
printf '%s\n' "$OUT" | sed -n 's/^Phase \(.*\): \(.*\)$/  phase \1: \2/p'
if [ "$RUN_PDEPEND" = 0 ]; then
  echo "pdepend --summary-xml:  not run (VINTREL_BENCH_PDEPEND=0)"
elif [ $PDEPEND_OK -eq 1 ]; then
  echo "pdepend --summary-xml:  ${PWALL} s"
  awk -v v="$WALL" -v p="$PWALL" 'BEGIN { if (p > 0) printf "Ratio vintrel/pdepend:  %.2f\n", v / p }'
else
  echo "pdepend --summary-xml:  failed after ${PWALL} s:"
  tail -5 "$WORK/pdepend.out" | sed 's/^/  /'
fi

status=0
if [ "$FILE_ROWS" != "$PHP_FILES" ]; then
  echo "CHECK FAILED: $PHP_FILES .php files but $FILE_ROWS file rows" >&2
  status=1
fi
if ! printf '%s\n' "$OUT" | grep -q '^Import ready'; then
  echo "CHECK FAILED: the import did not finish:" >&2
  cat "$WORK/out.txt" "$WORK/err.txt" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Check: every .php file has its file row; no row failed."
exit $status

#!/usr/bin/env bash
# Counts the row writes of one full snapshot: rows inserted, rows edited after they were
# posted, and the UPDATE statements the server ran (each a set-based statement once no row is
# edited on its own).
#   bench/row-updates.sh VINTREL PROJECT_DIR [DUMP_FILE [EARLIER_DUMP]]
# VINTREL is a built command-line program (nothing is built here); PROJECT_DIR is snapshotted in
# place (the snapshot writes its .code directory into it: give a copy). The snapshot runs against
# a private MariaDB server of a temporary config.ini. With DUMP_FILE every table of the snapshot
# is written there, ordered by id, with the columns that differ from run to run (times, the
# project's dates) left out: two runs of the same project with equal dumps stored the same rows.
# With EARLIER_DUMP (a dump of another run, e.g. of another build) the two are compared: the
# script ends with status 1 when the rows differ.
# Prints:
#   Rows inserted:         rows the record writers appended
#   Row edits:             rows the record writers edited after posting them
#   Rows updated by id:    rows UPDATE statements named by their ids (WHERE id = ..., WHERE id IN
#                          (...), CASE id ...): values worked out per row and written afterwards
#   Statements by id:      the UPDATE statements that named rows by id
#   Set-based statements:  the other UPDATE statements (a join or condition over a whole table)
#   Rows they changed:     rows all UPDATE statements changed (the server's Handler_update)
#   Snapshot seconds:      wall time of the snapshot command (the server logs its statements
#                          meanwhile, which slows it a little: compare times of this script only)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/row-updates.sh VINTREL PROJECT_DIR [DUMP_FILE]" >&2
  exit 2
fi
VINTREL=$(realpath "$1")
PROJECT=$(realpath "$2")
DUMP=${3:-}
EARLIER=${4:-}
[ -x "$VINTREL" ] || { echo "bench/row-updates.sh: not a program: $1" >&2; exit 2; }
[ -d "$PROJECT" ] || { echo "bench/row-updates.sh: not a directory: $2" >&2; exit 2; }

WORK=$(mktemp -d /tmp/vnt-rows-XXXXXX)
CONFIG="$WORK/config.ini"
cleanup() {
  "$VINTREL" --config "$CONFIG" server stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

query() { "$VINTREL" --config "$CONFIG" query "$PROJECT" "$1"; }
# The server's global counter NAME (the private server serves this run alone).
status() { query "SHOW GLOBAL STATUS LIKE '$1'" | jq -r '.Value'; }

"$VINTREL" --config "$CONFIG" server start >/dev/null
rm -rf "$PROJECT/.code"
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null

HANDLER_BEFORE=$(status Handler_update)
# The statements of the snapshot, from the server's log (a table of the private server).
query "SET GLOBAL log_output = 'TABLE'" >/dev/null
query "TRUNCATE TABLE mysql.general_log" >/dev/null
query "SET GLOBAL general_log = 1" >/dev/null
START=$(date +%s.%N)
"$VINTREL" --config "$CONFIG" snapshot "$PROJECT" --stats >"$WORK/snapshot.out" 2>"$WORK/snapshot.err" || {
  cat "$WORK/snapshot.out" "$WORK/snapshot.err" >&2
  exit 1
}
END=$(date +%s.%N)
query "SET GLOBAL general_log = 0" >/dev/null
HANDLER=$(($(status Handler_update) - HANDLER_BEFORE))
# Each UPDATE statement the server ran (prepared ones once, with their values), on one line.
query "SELECT REPLACE(REPLACE(CONVERT(argument USING utf8mb4), '\n', ' '), '\r', ' ') AS a
       FROM mysql.general_log WHERE command_type IN ('Query', 'Execute')
       AND CONVERT(argument USING utf8mb4) REGEXP '^[[:space:]]*update[[:space:]]'" | jq -r '.a' >"$WORK/updates.sql"
# Rows named by id: 1 for `id = N`, the length of the list for `id IN (...)`.
read -r BY_ID_STATEMENTS BY_ID_ROWS SET_BASED < <(awk '
  {
    line = tolower($0)
    if (match(line, /where[ ]+id[ ]+in[ ]*\([^)]*\)/)) {
      list = substr(line, RSTART, RLENGTH)
      statements++; rows += gsub(/,/, ",", list) + 1
    } else if (match(line, /where[ ]+id[ ]*=/)) {
      statements++; rows++
    } else {
      set++
    }
  }
  END { printf "%d %d %d\n", statements, rows, set }' "$WORK/updates.sql")

echo "Project:               $PROJECT"
echo "Rows inserted:         $(sed -n 's/^Rows written: //p' "$WORK/snapshot.out")"
echo "Row edits:             $(sed -n 's/^Rows updated: //p' "$WORK/snapshot.out")"
echo "Rows updated by id:    $BY_ID_ROWS"
echo "Statements by id:      $BY_ID_STATEMENTS"
echo "Set-based statements:  $SET_BASED"
echo "Rows they changed:     $HANDLER"
echo "Snapshot seconds:      $(awk -v s="$START" -v e="$END" 'BEGIN { printf "%.2f", e - s }')"

if [ -n "$DUMP" ]; then
  # Columns whose values are times of the run.
  VOLATILE="'elapsed_milliseconds','start_date_time','end_date_time','date_time','created','modified'"
  : >"$DUMP"
  for table in $(query "SHOW TABLES" | jq -r 'to_entries[0].value' | sort); do
    columns=$(query "SELECT GROUP_CONCAT(CONCAT('\`', column_name, '\`') ORDER BY ordinal_position)
                     FROM information_schema.columns WHERE table_schema = DATABASE()
                     AND table_name = '$table' AND column_name NOT IN ($VOLATILE)" | jq -r 'to_entries[0].value')
    echo "== $table" >>"$DUMP"
    query "SELECT $columns FROM \`$table\` ORDER BY 1" >>"$DUMP"
  done
  echo "Dump:                  $DUMP ($(wc -l <"$DUMP") lines)"
  if [ -n "$EARLIER" ]; then
    if cmp -s "$EARLIER" "$DUMP"; then
      echo "Same rows as:          $EARLIER"
    else
      echo "Rows differ from:      $EARLIER (diff $EARLIER $DUMP)"
      exit 1
    fi
  fi
fi

#!/usr/bin/env bash
# Lists the columns of a project's last complete snapshot that hold one value in every row of a
# table with rows: numbers that are 0 everywhere, flags never set, texts that are empty everywhere. A column a
# person can read that never holds anything is either code that counts nothing or a figure the
# import forgot; this is the by-hand check over a real code base.
#
#   bench/constant-columns.sh PROJECT_DIR
#
# Uses the command-line program of the Release build (VINTREL overrides it); PROJECT_DIR must
# hold a snapshot (`vintrel snapshot PROJECT_DIR`).
set -euo pipefail
cd "$(dirname "$0")/.."
project=${1:?usage: bench/constant-columns.sh PROJECT_DIR}
vintrel=${VINTREL:-build/bin/vintrel}

query() { "$vintrel" query "$project" "$1"; }

tables=$(query "SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() \
  ORDER BY table_name" | jq -r .t)
for table in $tables; do
  rows=$(query "SELECT COUNT(*) AS n FROM \`$table\`" | jq -r .n)
  [ "$rows" -gt 0 ] || continue
  columns=$(query "SELECT column_name AS c, data_type AS d FROM information_schema.columns \
    WHERE table_schema = DATABASE() AND table_name = '$table' AND column_name <> 'id' ORDER BY ordinal_position" |
    jq -r '[.c, .d] | @tsv')
  select=""
  while IFS=$'\t' read -r column type; do
    case $type in
      *int | float | double | decimal) test="MAX(\`$column\` <> 0)" ;;
      char) test="MAX(\`$column\` NOT IN ('', '0'))" ;; # flags: "0"/"1"
      varchar | text | mediumtext | longtext) test="MAX(\`$column\` <> '')" ;;
      *) continue ;;
    esac
    select+="${select:+, }IFNULL($test, 0) AS \`$column\`"
  done <<<"$columns"
  [ -n "$select" ] || continue
  query "SELECT $select FROM \`$table\`" |
    jq -r --arg t "$table" --arg n "$rows" 'to_entries[] | select(.value == "0") | "\($t).\(.key)\t(\($n) rows)"'
done

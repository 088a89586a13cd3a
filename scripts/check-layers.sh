#!/usr/bin/env bash
# The core libraries link downward only: util < {analysis, db} < snapshot < {rules, structure} <
# validation < browse < app, where analysis and db, and rules and structure, are siblings (one
# level, neither includes the other). Fails, naming each line, when a file of a layer includes a
# header of a higher layer or of a sibling, or when the MariaDB client headers are included
# outside src/db (the one layer that speaks to the server) and its tests.
#   scripts/check-layers.sh [SOURCE_DIR]
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
layers=(util analysis db snapshot rules structure validation browse app)
levels=(0 1 1 2 3 3 4 5 6)
status=0
for i in "${!layers[@]}"; do
  for j in "${!layers[@]}"; do
    [ "$j" -ne "$i" ] && [ "${levels[$j]}" -ge "${levels[$i]}" ] || continue
    [ -d "src/${layers[$i]}" ] || continue
    if found=$(grep -rnE "#include *\"${layers[$j]}/" "src/${layers[$i]}"); then
      if [ "${levels[$j]}" -eq "${levels[$i]}" ]; then
        echo "src/${layers[$i]} includes its sibling layer ${layers[$j]}:"
      else
        echo "src/${layers[$i]} includes the higher layer ${layers[$j]}:"
      fi
      echo "$found"
      status=1
    fi
  done
done
if found=$(grep -rnE '#include *[<"](mysql|mariadb/|errmsg\.h|mysqld_error\.h|ma_)' src cli gui tests bench fuzz 2>/dev/null |
           grep -vE '^(src/db|tests/db)/'); then
  echo "MariaDB client headers outside src/db:"
  echo "$found"
  status=1
fi
exit $status

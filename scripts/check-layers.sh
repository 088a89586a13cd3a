#!/usr/bin/env bash
# The core libraries link downward only: util < analysis < snapshot < rules < structure <
# browse < app. Fails, naming each line, when a file of a lower layer includes a header of a
# higher one, or when the MariaDB client headers are included outside src/snapshot (the one
# layer that speaks to the server).
#   scripts/check-layers.sh [SOURCE_DIR]
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
layers=(util analysis snapshot rules structure browse app)
status=0
for i in "${!layers[@]}"; do
  for j in "${!layers[@]}"; do
    [ "$j" -gt "$i" ] || continue
    if found=$(grep -rnE "#include *\"${layers[$j]}/" "src/${layers[$i]}"); then
      echo "src/${layers[$i]} includes the higher layer ${layers[$j]}:"
      echo "$found"
      status=1
    fi
  done
done
if found=$(grep -rnE '#include *[<"](mysql|mariadb/|errmsg\.h|mysqld_error\.h|ma_)' src cli gui tests bench fuzz 2>/dev/null |
           grep -vE '^(src/snapshot|tests/snapshot)/'); then
  echo "MariaDB client headers outside src/snapshot:"
  echo "$found"
  status=1
fi
exit $status

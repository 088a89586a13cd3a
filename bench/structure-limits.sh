#!/usr/bin/env bash
# Node definitions at and past their limits (Release build):
#   bench/structure-limits.sh [VINTREL]
# Times `vintrel structure` and `vintrel validate` (which stops at the definition check, so no
# snapshot is needed) on a chain of 10,000 and one of 100,000 directory definitions, and
# `vintrel structure --example` on ten nested directories named by parameters of three values
# each (88,573 example records described). Prints exit code, wall time and peak memory of each
# run; a run is stopped after 300 s. VINTREL: the program to time (default: the Release build
# in ${VINTREL_BENCH_BUILD_DIR:-build-bench}).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
scripts/deps.sh time
if [ $# -ge 1 ]; then
  VINTREL=$(realpath "$1")
else
  bench_build OFF vintrel
fi
bench_work vnt-limits

for project in chain10k chain100k nested; do
  mkdir -p "$WORK/$project"
  "$VINTREL" --config "$CONFIG" create "$WORK/$project" >/dev/null
done
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]

def node(id, parent, name):
    return (f'    <node id="{id}" parent_id="{parent}" node_type="dir" name="{name}" description="" '
            f'is_required="{1 if id == 1 else 0}" code_rules_id="{1 if id == 1 else -1}" is_unit="0" />')

def write(project, nodes, params=()):
    lines = ["  <structure>", "    <nodes>", node(1, 0, "root"), *nodes, "    </nodes>", "    <params>"]
    for name, values in params:
        lines += [f'      <param name="{name}" description="" min_char_count="3" max_char_count="0" '
                  'use_values="True">', "        <values>", "          " + "\r\n".join(values),
                  "        </values>", "      </param>"]
    lines += ["    </params>", "  </structure>"]
    with open(f"{work}/{project}/.code/structure.xml", "w", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")

for project, depth in (("chain10k", 10000), ("chain100k", 100000)):
    write(project, [node(i, i - 1, f"d{i}") for i in range(2, depth + 1)])
levels = [f"level{k}" for k in range(10)]
write("nested", [node(k + 2, k + 1, f"[{p}]") for k, p in enumerate(levels)],
      [(p, [f"{p}{v}" for v in "abc"]) for p in levels])
PY

measure() {
  local label=$1
  shift
  local code=0
  /usr/bin/time -f "%e %M" -o "$WORK/time" timeout 300 "$VINTREL" --config "$CONFIG" "$@" \
    >"$WORK/out" 2>"$WORK/err" || code=$?
  read -r seconds kb < <(tail -n 1 "$WORK/time")
  printf '%-28s exit %3s  %7s s  peak %4d MB  %s output lines\n' "$label" "$code" "$seconds" \
    $((kb / 1024)) "$(wc -l <"$WORK/out")"
}
measure "structure, 10,000 deep" structure "$WORK/chain10k"
measure "validate, 10,000 deep" validate "$WORK/chain10k"
measure "structure, 100,000 deep" structure "$WORK/chain100k"
measure "validate, 100,000 deep" validate "$WORK/chain100k"
measure "example, 10 x 3 nested" structure "$WORK/nested" --example

#!/usr/bin/env bash
# The recall of the dpc table of a snapshot of DIR against the dependencies nikic/PHP-Parser
# finds in the same files (bench/dpc_truth.php, Debian packages php-cli and php-parser), per
# kind, and the counts of rows that cannot be right (see bench/dpc_compare.php).
#   bench/dpc-truth.sh DIR [MISSED_FILE]
# MISSED_FILE receives the dependencies the snapshot lacks (TSV: KIND OWNER TARGET FILE LINE),
# and examples of the wrong rows go to stderr. With DPC_MIN_RECALL=P the exit code is 1 when a
# kind's recall is below P percent or a wrong row exists. DIR is put (as hard links, or copied) into a temporary
# project directory and snapshotted against a private MariaDB server of a temporary config.ini,
# with a Release build in ${VINTREL_BENCH_BUILD_DIR:-build-bench}, or the program named by
# VINTREL when that is set. DPC_MAX_FILE_CHARS=N raises the analysis's size limit of a file
# (config.ini's max_file_chars, 150,000 characters by default), so that large files count too.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -d "$1" ]; then
  echo "usage: bench/dpc-truth.sh DIR [MISSED_FILE]" >&2
  exit 2
fi
# Paths given relative to the caller's directory, resolved before moving to the repository root.
DIR=$(realpath "$1")
NAME=$(basename "$DIR")
MISSED=()
if [ $# -eq 2 ]; then
  MISSED=(--missed "$(realpath -m "$2")")
fi
MIN_RECALL=()
if [ -n "${DPC_MIN_RECALL:-}" ]; then
  MIN_RECALL=(--min-recall "$DPC_MIN_RECALL")
fi
if [ -n "${VINTREL:-}" ]; then
  VINTREL=$(realpath "$VINTREL")
fi
cd "$(dirname "$0")/.."

. bench/lib.sh
if [ -z "${VINTREL:-}" ]; then
  bench_build OFF vintrel
fi
bench_work vnt-dpctruth
bench_take_in "$DIR" "$PROJECT/$NAME"

php bench/dpc_truth.php "$DIR" "/$NAME" >"$WORK/truth.tsv"
if [ -n "${DPC_MAX_FILE_CHARS:-}" ]; then
  printf '[analysis]\nmax_file_chars=%s\n' "$DPC_MAX_FILE_CHARS" >"$CONFIG"
fi

"$VINTREL" --config "$CONFIG" server start >/dev/null
"$VINTREL" --config "$CONFIG" create "$PROJECT" >/dev/null
"$VINTREL" --config "$CONFIG" snapshot "$PROJECT" >"$WORK/snapshot.txt" 2>&1 || {
  cat "$WORK/snapshot.txt" >&2
  exit 1
}
"$VINTREL" --config "$CONFIG" query "$PROJECT" "SELECT d.dpc_type, d.object_type, d.object_namespace, \
d.object_name, d.dpc_object_type, d.dpc_object_namespace, d.dpc_object_name, f.name AS file \
FROM dpc d LEFT JOIN file f ON f.id = d.file_id" >"$WORK/snapshot.jsonl"

echo "Directory:  $DIR"
php bench/dpc_compare.php "${MISSED[@]}" "${MIN_RECALL[@]}" "$WORK/truth.tsv" "$WORK/snapshot.jsonl"

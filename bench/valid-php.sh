#!/usr/bin/env bash
# Valid PHP is never rejected: runs `vintrel model` on every .php file below each DIR and
# prints, per directory, the files the analysis rejected with a message other than its
# deliberate refusals, then their count.
#   bench/valid-php.sh DIR [DIR ...]
# The deliberate refusals ("No PHP start tag found.", "close tag found before end of file",
# "File larger then 500kB", "No class, trait, interface, enum or function declaration found.")
# are counted apart. With VINTREL_VALID_PHP_LINT=1 a rejected file that `php -l` does not accept
# either is listed as invalid PHP instead. Build directory: $VINTREL_BUILD_DIR (default build).
# Exit code: 0 when no file was wrongly rejected, 1 otherwise, 2 for bad usage.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  echo "usage: bench/valid-php.sh DIR [DIR ...]" >&2
  exit 2
fi
scripts/deps.sh php-cli
BUILD=${VINTREL_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target vintrel >/dev/null
BIN="$BUILD/bin/vintrel"

python3 - "$BIN" "${VINTREL_VALID_PHP_LINT:-0}" "$@" <<'EOF'
import json, os, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

binary, lint, dirs = sys.argv[1], sys.argv[2] == "1", sys.argv[3:]
refusals = ("No PHP start tag found.", "close tag found before end of file",
            "File larger then 500kB", "No class, trait, interface, enum or function declaration found.")

def analyse(path):
    run = subprocess.run([binary, "model", path], capture_output=True)
    if run.returncode != 0:
        return path, "vintrel model failed: " + run.stderr.decode(errors="replace").strip(), 0, 0
    model = json.loads(run.stdout)
    return path, model.get("ErrorMsg", ""), model.get("ErrorLineNr", 0), model.get("ErrorCharNr", 0)

def php_accepts(path):
    return subprocess.run(["php", "-n", "-l", path], capture_output=True).returncode == 0

total_wrong = 0
for top in dirs:
    files = sorted(os.path.join(root, f) for root, _, names in os.walk(top) for f in names
                   if f.endswith(".php") and os.path.isfile(os.path.join(root, f)))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(analyse, files))
    wrong, invalid, refused = [], [], 0
    for path, msg, line, char in results:
        if not msg:
            continue
        if msg in refusals:
            refused += 1
        elif lint and not php_accepts(path):
            invalid.append((path, msg, line, char))
        else:
            wrong.append((path, msg, line, char))
    print(f"== {top}: {len(files)} files, {len(files) - refused - len(wrong) - len(invalid)} analysed, "
          f"{refused} refused on purpose, {len(invalid)} not valid PHP, {len(wrong)} wrongly rejected")
    for path, msg, line, char in wrong:
        print(f"  {path}:{line}:{char}: {msg}")
    for path, msg, line, char in invalid:
        print(f"  (not valid PHP) {path}:{line}:{char}: {msg}")
    total_wrong += len(wrong)
print(f"wrongly rejected: {total_wrong}")
sys.exit(1 if total_wrong else 0)
EOF

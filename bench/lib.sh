# Shared steps of the bench scripts that snapshot a project with the command-line program.
# Sourced from the repository root after `set -euo pipefail`.

# bench_build ON|OFF TARGET...: the Release build in ${VINTREL_BENCH_BUILD_DIR:-build-bench}
# (configured once, the Google Benchmark programs with ON), then TARGET... built; sets BUILD and
# VINTREL (the command-line program).
bench_build() {
  local benchmarks=$1
  shift
  BUILD=${VINTREL_BENCH_BUILD_DIR:-build-bench}
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_GUI=OFF \
      -DVINTREL_TESTS=OFF -DVINTREL_BENCH="$benchmarks" >/dev/null
  fi
  cmake --build "$BUILD" --target "$@" >/dev/null
  VINTREL=$(realpath "$BUILD/bin/vintrel")
}

# bench_work PREFIX: a temporary directory /tmp/PREFIX-XXXXXX (a short path: the private
# server's socket lives below it) with its own config.ini and an empty project directory; at
# exit the private server is stopped and the directory removed. Sets WORK, CONFIG and PROJECT.
bench_work() {
  WORK=$(mktemp -d "/tmp/$1-XXXXXX")
  CONFIG="$WORK/config.ini"
  PROJECT="$WORK/project"
  mkdir -p "$PROJECT"
  trap bench_cleanup EXIT
}

bench_cleanup() {
  "$VINTREL" --config "$CONFIG" server stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}

# bench_take_in SRC DEST: the tree SRC as DEST inside a project. A snapshot does not follow links
# out of the project, so the tree is put there as hard links (same file system) or copied.
bench_take_in() {
  cp -al "$1" "$2" 2>/dev/null || { rm -rf "$2"; cp -r "$1" "$2"; }
}

#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# warnings as errors (-Wshadow included), checks names with clang-tidy,
# fuzzes the analysis for a bounded time, then runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
BUILD=${VINTREL_TEST_BUILD_DIR:-build-asan}
# Line tables (-g1) are all the sanitizers need for their reports, and compile and link faster
# than full debug information.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVINTREL_SANITIZE=ON \
      -DVINTREL_BENCH=OFF -DVINTREL_WERROR=ON >/dev/null
cmake --build "$BUILD"

# Names and reserved identifiers (clang-tidy with the root .clang-tidy): the sources changed by
# the last commit and any uncommitted ones (a header through the source file of its name), or
# the whole tree with VINTREL_TIDY=all (several minutes on two cores). A report fails the run.
if [ "${VINTREL_TIDY:-changed}" = all ] || ! git rev-parse --verify -q HEAD~1 >/dev/null 2>&1; then
  scripts/tidy.sh "$BUILD"
else
  mapfile -t tidy_files < <(git diff --name-only HEAD~1 -- src gui cli tests bench |
    sed -E 's/\.h$/.cpp/' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  if ((${#tidy_files[@]} > 0)); then
    scripts/tidy.sh "$BUILD" "${tidy_files[@]/#/$(pwd)/}"
  else
    echo "tidy: no changed sources"
  fi
fi

# Layout (clang-format with the root .clang-format): the same changed sources, headers included,
# or the whole tree with VINTREL_FORMAT=all. A file that is not laid out fails the run; fix it
# with `clang-format -i FILE`.
if [ "${VINTREL_FORMAT:-changed}" = all ] || ! git rev-parse --verify -q HEAD~1 >/dev/null 2>&1; then
  mapfile -t format_files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'cli/*.cpp' 'cli/*.h' 'gui/*.cpp' 'gui/*.h' \
    'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp')
else
  mapfile -t format_files < <({ git diff --name-only HEAD~1; git ls-files --others --exclude-standard; } |
    grep -E '^(src|cli|gui|tests|bench|fuzz)/.*\.(cpp|h)$' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
if ((${#format_files[@]} > 0)); then
  clang-format --dry-run -Werror "${format_files[@]}"
  echo "format: ${#format_files[@]} files laid out"
fi

# Fuzzing: the file analysis driver over a copy of the seed corpus for a bounded time
# (clang + libFuzzer, own build directory). A crash, leak or hang fails the script; the
# reproducer is kept in the build directory's fuzz-artifacts/.
FUZZ_BUILD=${VINTREL_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DVINTREL_FUZZ=ON -DVINTREL_GUI=OFF -DVINTREL_TESTS=OFF -DVINTREL_BENCH=OFF >/dev/null
cmake --build "$FUZZ_BUILD" --target fuzz_analysis fuzz_tokenizer_diff
FUZZ_CORPUS=$(mktemp -d)
trap 'rm -rf "$FUZZ_CORPUS"' EXIT
mkdir -p "$FUZZ_BUILD/fuzz-artifacts"
# Each target: a bounded time over its own copy of the seed corpus. fuzz_analysis runs the
# whole analysis (crashes, leaks, hangs); fuzz_tokenizer_diff holds the working tokenizer to
# the reference passes.
fuzz_for() {
  local target=$1 seconds=$2
  rm -rf "$FUZZ_CORPUS/$target"
  mkdir -p "$FUZZ_CORPUS/$target"
  cp fuzz/corpus/* "$FUZZ_CORPUS/$target/"
  local log="$FUZZ_BUILD/$target.log"
  if "$FUZZ_BUILD/bin/$target" -dict=fuzz/php.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$FUZZ_BUILD/fuzz-artifacts/" -print_final_stats=1 "$FUZZ_CORPUS/$target" >"$log" 2>&1; then
    tail -n 12 "$log"
  else
    cat "$log"
    echo "$target failed; the reproducer is in $FUZZ_BUILD/fuzz-artifacts/" >&2
    exit 1
  fi
}
fuzz_for fuzz_analysis 45
fuzz_for fuzz_tokenizer_diff 30

# The test suites last, so that CTest's summary closes the output.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Pictures of the desktop application for the README: runs vintrel-gui under a virtual X
# server on a copy of the example project (examples/shop) and writes into docs/:
#   gui-start-card.png  gui-setup.png  gui-import.png  gui-summary.png
#   gui-data.png  gui-data-filter.png  gui-code-viewer.png  gui-code-viewer-findings.png  gui-validate.png
#   gui-validation-result.png  gui-code-rules.png  gui-structure-config.png
#   gui-structure-example.png  gui-node-view.png
#   gui-object-code.png  gui-object-dependency.png  gui-object-where-used.png  gui-object-graph.png
# The run uses a config.ini of its own in a temporary directory, so the program's private
# MariaDB server lives there and is stopped at the end; nothing of the user's settings is used.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth qt6-qpa-plugins
BUILD=${VINTREL_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target vintrel vintrel-gui >/dev/null

WORK=$(mktemp -d /tmp/vnt-shots-XXXXXX)
cleanup() {
  "$BUILD/bin/vintrel" --config "$WORK/config.ini" server stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
cp -r examples/shop "$WORK/shop"
# The example's .code holds its options and node structure; the database name is given anew.
mkdir -p docs

# A sanitizer build reports Qt's process-wide allocations at exit; the pictures are what counts.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" \
  "$BUILD/bin/vintrel-gui" --config "$WORK/config.ini" --screenshots "$PWD/docs" "$WORK/shop"

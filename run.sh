#!/usr/bin/env bash
# The main job: installs what is missing, builds incrementally, then runs `vintrel ARGS`.
#   ./run.sh              snapshot and validate the bundled example project
#   ./run.sh gui [ARGS]   start the desktop application
#   ./run.sh ARGS         run the command line with ARGS
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
BUILD=${VINTREL_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTREL_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target vintrel vintrel-gui >/dev/null

if [ $# -ge 1 ] && [ "$1" = "gui" ]; then
  shift
  exec "$BUILD/bin/vintrel-gui" "$@"
fi
if [ $# -eq 0 ]; then
  # The bundled example project, copied below the build directory so that its storage
  # directory (.code) stays out of the sources: snapshot, then its findings under the code
  # rules (the example breaks some on purpose; findings are the expected outcome here).
  # A fresh copy each time; the copy's project.xml (with the database name it was given) stays,
  # so that every run uses the same database.
  EXAMPLE="$BUILD/examples/shop"
  KEPT=""
  if [ -f "$EXAMPLE/.code/project.xml" ]; then
    KEPT=$(cat "$EXAMPLE/.code/project.xml")
  fi
  rm -rf "$EXAMPLE"
  mkdir -p "$EXAMPLE"
  cp -a examples/shop/. "$EXAMPLE/"
  if [ -n "$KEPT" ]; then
    printf '%s\n' "$KEPT" >"$EXAMPLE/.code/project.xml"
  fi
  "$BUILD/bin/vintrel" snapshot "$EXAMPLE"
  status=0
  "$BUILD/bin/vintrel" validate "$EXAMPLE" || status=$?
  [ "$status" -le 1 ] || exit "$status"
  exit 0
fi
exec "$BUILD/bin/vintrel" "$@"

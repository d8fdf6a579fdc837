#!/usr/bin/env bash
# The release suite, the sanitizer suite and the bounded fuzz stage side by side (scripts/test.sh
# runs this on a virtual display, after both trees are built; desktop tests need the display).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"

# The two suites and the fuzz stage (the sanitizer tree's fuzz targets, four at a time) run side
# by side: each leaves cores idle at its end, which the others fill. Each one's log is printed in
# turn once it has ended, with how long it took. FUZZ=0 leaves the fuzz stage out (a quicker local
# check; CI always runs it).
mkdir -p build
declare -a names=() pids=() logs=()
# beside NAME LOG COMMAND...: runs the command in the background into LOG.
beside() {
  local name="$1" log="$2"; shift 2
  ( t0=$(date +%s); status=0; "$@" > "$log" 2>&1 || status=$?
    echo "test: $name took $(( $(date +%s) - t0 )) s" >> "$log"; exit $status ) &
  names+=("$name"); pids+=($!); logs+=("$log")
}
# A run that ends early (interrupted) stops what is still running.
kill_tree() { local c; for c in $(pgrep -P "$1" || true); do kill_tree "$c"; done; kill "$1" 2>/dev/null || true; }
trap 'for p in "${pids[@]}"; do kill_tree "$p"; done' EXIT

# One run a tree: the desktop tests get their sanitizer options as a test property
# (tests/CMakeLists.txt).
echo "test: release suite, sanitizer suite$([ "${FUZZ:-1}" != 0 ] && echo ", fuzzing") (side by side)"
beside "release suite" build/release-suite.log ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 300
beside "sanitizer suite" build/sanitizer-suite.log ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300
if [ "${FUZZ:-1}" != 0 ] && [ -x scripts/fuzz.sh ]; then
  beside "fuzzing" build/fuzz-stage.log bash scripts/fuzz.sh
fi
failed=
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  cat "${logs[$i]}"
  if [ "$status" != 0 ]; then echo "test: ${names[$i]} failed ($status)"; failed=1; fi
done
trap - EXIT
if [ -n "$failed" ]; then exit 1; fi

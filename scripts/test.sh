#!/usr/bin/env bash
# The whole check: set up, build a release tree and a sanitizer tree, run the suite on both,
# then the bounded fuzz run. Warnings are errors in both trees. Each stage says how long it took.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"

start=$(date +%s)
# stage NAME COMMAND...: runs the command and prints how long it took.
stage() {
  local name="$1"; shift
  local t0=$(date +%s)
  echo "test: $name"
  "$@"
  echo "test: $name took $(( $(date +%s) - t0 )) s"
}

# Desktop tests open a real window; Xvfb gives them a display.
run_ctest() {
  local dir="$1"; shift
  xvfb-run -a -s "-screen 0 1334x750x24" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@"
}

stage "set-up" bash scripts/setup.sh
stage "configure" bash -c "source scripts/env.sh &&
  configure_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_WERROR=ON &&
  configure_sanitizer_tree build/asan"
ccache -z > /dev/null 2>&1 || true
stage "release build" cmake --build build/release -j "$jobs"
stage "sanitizer build" cmake --build build/asan -j "$jobs"
if command -v ccache > /dev/null; then
  echo "test: compiler cache: $(ccache -s 2>/dev/null | grep -E '^ *Hits:' | head -1 | sed 's/^ *//')"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The suite gives desktop tests a display; without one they fail rather than skip.
export CI="${CI:-1}"

# The fuzz stage (the sanitizer tree's fuzz targets, four at a time) runs beside the suites,
# which leave cores idle at their ends; its output follows theirs. FUZZ=0 leaves it out (a quicker
# local check; CI always runs it).
fuzz_pid=
if [ "${FUZZ:-1}" != 0 ] && [ -x scripts/fuzz.sh ]; then
  mkdir -p build
  ( t0=$(date +%s); status=0; bash scripts/fuzz.sh > build/fuzz-stage.log 2>&1 || status=$?
    echo "test: fuzzing took $(( $(date +%s) - t0 )) s" >> build/fuzz-stage.log; exit $status ) &
  fuzz_pid=$!
  # A failing suite ends the run: the fuzz stage and what it started with it.
  kill_tree() { local c; for c in $(pgrep -P "$1" || true); do kill_tree "$c"; done; kill "$1" 2>/dev/null || true; }
  trap 'kill_tree "$fuzz_pid"' EXIT
fi

stage "release suite" run_ctest build/release
# One run: the desktop tests get their sanitizer options as a test property (tests/CMakeLists.txt).
stage "sanitizer suite" run_ctest build/asan

if [ -n "$fuzz_pid" ]; then
  echo "test: fuzzing (beside the suites)"
  fuzz_status=0
  wait "$fuzz_pid" || fuzz_status=$?
  cat build/fuzz-stage.log
  if [ "$fuzz_status" != 0 ]; then echo "test: fuzzing failed"; exit "$fuzz_status"; fi
fi
echo "test: done in $(( $(date +%s) - start )) s"

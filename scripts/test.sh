#!/usr/bin/env bash
# The whole check: set up, build a release tree and a sanitizer tree, then run the suite on both
# and the bounded fuzz run side by side. Warnings are errors in both trees. Each stage says how
# long it took.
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

# Both suites and the fuzz stage side by side on one virtual display (scripts/suites.sh).
xvfb-run -a -s "-screen 0 1334x750x24" bash scripts/suites.sh
echo "test: done in $(( $(date +%s) - start )) s"

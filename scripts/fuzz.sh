#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan + UBSan) in build/fuzz and runs it for a bounded
# time. FUZZ_SECONDS sets the time (default 60). Crashes are written to build/fuzz/crashes/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"
seconds="${FUZZ_SECONDS:-60}"
# clang 16 compiles the C++20 the client uses (clang 14 lacks captured structured bindings).
cxx=clang++ cc=clang
if command -v clang++-16 >/dev/null; then cxx=clang++-16 cc=clang-16; fi
configure_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_FUZZ=ON \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCLIENT_BENCH=OFF
cmake --build build/fuzz -j 8 --target fuzz_net
mkdir -p build/fuzz/corpus build/fuzz/crashes
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "fuzz: fuzz_net for ${seconds} s"
build/fuzz/fuzz/fuzz_net -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/crashes/ build/fuzz/corpus

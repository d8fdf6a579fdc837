#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan + UBSan) in build/fuzz and runs it.
# By default the run is reproducible: a fixed seed, a fresh corpus and a fixed number of inputs
# (FUZZ_SEED, FUZZ_RUNS), capped at FUZZ_SECONDS. For exploring, FUZZ_SEED=0 (random) with
# FUZZ_RUNS=-1 runs until FUZZ_SECONDS. Crashes are written to build/fuzz/crashes/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"
seconds="${FUZZ_SECONDS:-300}"
seed="${FUZZ_SEED:-1}"
runs="${FUZZ_RUNS:-30000}"
# clang 16 compiles the C++20 the client uses (clang 14 lacks captured structured bindings).
cxx=clang++ cc=clang
if command -v clang++-16 >/dev/null; then cxx=clang++-16 cc=clang-16; fi
configure_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_FUZZ=ON \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCLIENT_BENCH=OFF
cmake --build build/fuzz -j 8 --target fuzz_net
corpus=build/fuzz/corpus
if [ "$seed" != 0 ]; then rm -rf "$corpus"; fi
mkdir -p "$corpus" build/fuzz/crashes
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "fuzz: fuzz_net, seed $seed, $runs inputs, at most ${seconds} s"
build/fuzz/fuzz/fuzz_net -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/ "$corpus"

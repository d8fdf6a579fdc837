#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan + UBSan) in build/fuzz and runs it over a seed
# corpus written from the test server's own messages, with a dictionary of the message ids.
#
# By default the run is the reproducible bounded stage the suite runs: a fixed seed, a fresh
# corpus and a fixed number of inputs (FUZZ_SEED, FUZZ_RUNS), capped at FUZZ_SECONDS.
# An exploring run (docs/fuzz.md): FUZZ_SEED=0 (random), FUZZ_RUNS inputs per worker (-1: until
# FUZZ_SECONDS), FUZZ_WORKERS processes, FUZZ_CORPUS a corpus folder that is kept, FUZZ_FLAGS
# more libFuzzer flags (e.g. -entropic=0). FUZZ_SANITIZE=undefined builds without ASan in
# build/fuzz-fast for a faster exploring run (replay its corpus here afterwards, docs/fuzz.md).
# Crashes are written to BUILD/crashes/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"
seconds="${FUZZ_SECONDS:-300}"
seed="${FUZZ_SEED:-1}"
runs="${FUZZ_RUNS:-30000}"
workers="${FUZZ_WORKERS:-1}"
sanitize="${FUZZ_SANITIZE:-address,undefined}"
build=build/fuzz
if [ "$sanitize" != "address,undefined" ]; then build=build/fuzz-fast; fi
corpus="${FUZZ_CORPUS:-$build/corpus}"
# Frames up to the limit (1 MiB body and its 4-byte length); inputs grow toward it slowly.
max_len="${FUZZ_MAX_LEN:-1048580}"
# clang 16 compiles the C++20 the client uses (clang 14 lacks captured structured bindings).
cxx=clang++ cc=clang
if command -v clang++-16 >/dev/null; then cxx=clang++-16 cc=clang-16; fi
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_FUZZ=ON -DCLIENT_FUZZ_SANITIZERS="$sanitize" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCLIENT_BENCH=OFF
cmake --build "$build" -j "$jobs" --target fuzz_net fuzz_seed_corpus

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Seeds: a recorded sign-in and game-state road of the test server.
rm -rf $build/seeds
ASAN_OPTIONS="detect_leaks=0" $build/fuzz/fuzz_seed_corpus $build/seeds res/map
# Dictionary: every message id as its two wire bytes.
sed -n 's/^NET_MSG(\([A-Za-z0-9_]*\), *0x\(..\)\(..\)).*/\1="\\x\2\\x\3"/p' src/app/net/MessageIds.def \
  > $build/ids.dict
# The empty input alone first: libFuzzer runs it first from an empty corpus, and the harness is
# set up on the first input, so a fault there is reported as the empty input's.
: > $build/empty-input
$build/fuzz/fuzz_net $build/empty-input
if [ "$seed" != 0 ]; then rm -rf "$corpus"; fi
mkdir -p "$corpus" $build/crashes
echo "fuzz: fuzz_net, seed $seed, $runs inputs x $workers, at most ${seconds} s"
args=(-seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 -max_len="$max_len"
      -dict=$build/ids.dict -print_final_stats=1 -artifact_prefix="$build/crashes/")
# shellcheck disable=SC2206
args+=(${FUZZ_FLAGS:-})
if [ "$workers" -gt 1 ]; then
  args+=(-jobs="$workers" -workers="$workers")
fi
$build/fuzz/fuzz_net "${args[@]}" "$corpus" $build/seeds

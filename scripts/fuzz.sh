#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in the sanitizer tree build/asan and runs each over a seed
# corpus written by the project's own builders (fuzz_seed_corpus), with its dictionary.
#
# By default the run is the reproducible bounded stage the suite runs: per target a fixed seed, a
# fresh corpus and a fixed number of inputs, each capped in time (the table below).
# FUZZ_TARGETS picks targets (default: all, "net panel markup layout map update settings").
#
# An exploring run (docs/fuzz.md): FUZZ_SEED=0 (random), FUZZ_RUNS inputs per worker and target
# (-1: until FUZZ_SECONDS), FUZZ_SECONDS per target, FUZZ_WORKERS processes, FUZZ_MAX_LEN, FUZZ_CORPUS a folder
# whose TARGET/ sub-folders are kept, FUZZ_FLAGS more libFuzzer flags (e.g. -use_value_profile=1),
# FUZZ_PARALLEL how many targets run side by side (default 4; 1: one after another).
# FUZZ_SANITIZE=undefined builds without ASan in build/fuzz-fast for a faster exploring run.
#
# FUZZ_REPLAY=1 replays the kept corpora (FUZZ_CORPUS/TARGET), the seeds and the regression
# inputs under the ASan + UBSan build with leak checks instead of fuzzing, in FUZZ_REPLAY_JOBS
# processes per target side by side; with FUZZ_COVERAGE=FILE.md the same inputs are then replayed
# in the coverage build (build/fuzz-cov, no sanitizers) and their edge coverage written by layer
# to FILE.md and by source file to FILE-files.md.
# Crashes are written to BUILD/crashes/TARGET/; once mended, a finding is kept as a regression
# input in fuzz/regressions/TARGET/, which the suite replays on every run (ctest fuzz.replay.*).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$root"

targets="${FUZZ_TARGETS:-net panel markup layout map update settings}"
seed="${FUZZ_SEED:-1}"
workers="${FUZZ_WORKERS:-1}"
sanitize="${FUZZ_SANITIZE:-address,undefined}"
build=build/asan
if [ "$sanitize" != "address,undefined" ]; then build=build/fuzz-fast; fi
corpus_base="${FUZZ_CORPUS:-$build/corpus}"

# The bounded stage, per target: inputs, at most seconds, most bytes per input, dictionary.
declare -A runs=([net]=12000 [panel]=600 [markup]=30000 [layout]=5000 [map]=20000 [update]=20000 [settings]=4000)
declare -A secs=([net]=30 [panel]=25 [markup]=15 [layout]=15 [map]=10 [update]=10 [settings]=10)
# Network frames reach the 1 MiB body limit and its 4-byte length; inputs grow toward it slowly.
declare -A maxlen=([net]=1048580 [panel]=65536 [markup]=65536 [layout]=262144 [map]=262144 [update]=262144 [settings]=65536)
declare -A dict=([net]=$build/ids.dict [panel]=$build/panel.dict [markup]=fuzz/dict/markup.dict
                 [layout]=fuzz/dict/layout.dict [update]=fuzz/dict/json.dict [settings]=fuzz/dict/json.dict)

# The default build is the sanitizer tree of the suite (scripts/env.sh, configure_sanitizer_tree),
# whose client layers carry the fuzzing instrumentation; the faster exploring tree links them
# statically with UBSan alone.
if [ "$build" = build/asan ]; then
  # Configured once (the suite may be running from it beside this stage).
  if [ ! -f "$build/CMakeCache.txt" ]; then configure_sanitizer_tree "$build"; fi
else
  configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_FUZZ=ON -DCLIENT_FUZZ_SANITIZERS="$sanitize" \
    -DCMAKE_CXX_COMPILER="$sanitizer_cxx" -DCMAKE_C_COMPILER="$sanitizer_cc" -DCLIENT_BENCH=OFF -DCLIENT_PCH=OFF
fi
# The actors' and effects' animations (gen/res), which the network target loads.
build_targets=(fuzz_seed_corpus animgen_run)
for t in $targets; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"
# The coverage build (scripts/env.sh, configure_coverage_tree) for FUZZ_COVERAGE.
cov_build="${FUZZ_COVERAGE_TREE:-build/fuzz-cov}"
if [ "${FUZZ_REPLAY:-0}" = 1 ] && [ -n "${FUZZ_COVERAGE:-}" ]; then
  if [ ! -f "$cov_build/CMakeCache.txt" ]; then configure_coverage_tree "$cov_build"; fi
  cov_targets=(animgen_run)
  for t in $targets; do cov_targets+=("fuzz_$t"); done
  cmake --build "$cov_build" -j "$jobs" --target "${cov_targets[@]}"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# The coverage report names functions and files through the symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"
fi
# The coverage build, which has no sanitizer, reads the name UBSan reads.
export UBSAN_SYMBOLIZER_PATH="${UBSAN_SYMBOLIZER_PATH:-${ASAN_SYMBOLIZER_PATH:-}}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Dictionary of the network target: every message id as its two wire bytes,
sed -n 's/^NET_MSG(\([A-Za-z0-9_]*\), *0x\(..\)\(..\)).*/\1="\\x\2\\x\3"/p' src/app/net/MessageIds.def \
  > $build/ids.dict
# and the texts the network handlers compare (push types, JSON keys, flags).
grep -ohE '"[A-Za-z_][A-Za-z0-9_]*"' src/app/net/*.cpp | sort -u >> $build/ids.dict

# Seeds of the targets run, written afresh (the panel and markup seeds from one visit of every
# screen); the other targets' seeds stay.
for t in $targets; do
  rm -rf "$build/seeds/$t"
  case "$t" in panel|markup) rm -rf $build/seeds/panel $build/seeds/markup ;; esac
done
for t in $targets; do
  case "$t" in
    panel|markup) if [ ! -d $build/seeds/panel ]; then
        ASAN_OPTIONS="detect_leaks=0" $build/fuzz/fuzz_seed_corpus screens $build/seeds/panel $build/seeds/markup $build/panel.dict > $build/seeds.log 2>&1 ||
          { cat $build/seeds.log; exit 1; }
        tail -n 1 $build/seeds.log
      fi ;;
    *) ASAN_OPTIONS="detect_leaks=0" $build/fuzz/fuzz_seed_corpus "$t" "$build/seeds/$t" ;;
  esac
done

# replay_parts BINARY LOG_PREFIX PART_DIR PARTS [libFuzzer flags...]: the binary over each part
# at once (-runs=0), each with its log LOG_PREFIX-N.log.
replay_parts() {
  local bin="$1" log="$2" part_dir="$3" parts="$4" i pids=() status=0 s
  shift 4
  rm -f "$log"-*.log
  for ((i = 0; i < parts; i++)); do
    "$bin" "$@" -runs=0 "$part_dir/$i" > "$log-$i.log" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < parts; i++)); do
    s=0
    wait "${pids[$i]}" || s=$?
    grep -v '^ *\(UN\)\?COVERED_\(FUNC\|PC\)' "$log-$i.log" | tail -n 4
    if [ "$s" != 0 ]; then echo "fuzz: $bin, part $i failed ($s): $log-$i.log"; status=$s; fi
  done
  return "$status"
}

fuzz_one() {
  local t="$1" bin="$build/fuzz/fuzz_$1" seeds="$build/seeds/$1" corpus="$corpus_base/$1"
  local t0=$(date +%s)
  mkdir -p "$build/crashes/$t"
  # The empty input alone first: the harness is set up on the first input, so a fault there is
  # reported as the empty input's.
  : > $build/empty-input
  "$bin" $build/empty-input
  # The network seeds must start inside every handler: each reads one of them to the end.
  if [ "$t" = net ]; then
    FUZZ_HANDLER_REPORT=$build/handlers.txt ASAN_OPTIONS=detect_leaks=0 "$bin" -runs=0 "$seeds" > $build/handlers.log 2>&1
    python3 scripts/fuzz_handlers.py --require-all $build/handlers.txt > $build/handlers.md || return 1
  fi
  # No entropic scheduling: with the whole client instrumented its bookkeeping of every feature's
  # frequency cost more than the inputs themselves (the panel seeds replayed eight times slower).
  local args=(-timeout=30 -entropic=0 -max_len="${FUZZ_MAX_LEN:-${maxlen[$t]}}" -print_final_stats=1 -artifact_prefix="$build/crashes/$t/")
  if [ -n "${dict[$t]:-}" ]; then args+=(-dict="${dict[$t]}"); fi
  if [ "${FUZZ_REPLAY:-0}" = 1 ]; then
    mkdir -p "$corpus"
    echo "fuzz: replaying $t: $(ls "$corpus" | wc -l) kept, $(ls "$seeds" | wc -l) seeds, $(ls fuzz/regressions/$t | wc -l) regressions"
    # FUZZ_REPLAY_JOBS processes side by side, each on a share of the inputs (hard links, so the
    # names stay those of the kept inputs).
    local parts="${FUZZ_REPLAY_JOBS:-1}" part_dir="$build/replay-parts/$t" i=0 f
    rm -rf "$part_dir"
    for ((i = 0; i < parts; i++)); do mkdir -p "$part_dir/$i"; done
    i=0
    for f in "$corpus"/* "$seeds"/* fuzz/regressions/"$t"/*; do
      [ -f "$f" ] || continue
      local to="$part_dir/$((i % parts))/$((i / parts))-$(basename "$f")"
      ln "$f" "$to" 2>/dev/null || cp "$f" "$to"
      i=$((i + 1))
    done
    local status=0
    replay_parts "$bin" "$build/replay-$t" "$part_dir" "$parts" "${args[@]}" || status=$?
    # The coverage of the same inputs, counted in the coverage build.
    if [ "$status" = 0 ] && [ -n "${FUZZ_COVERAGE:-}" ]; then
      replay_parts "$cov_build/fuzz/fuzz_$t" "$cov_build/replay-$t" "$part_dir" "$parts" "${args[@]}" -print_coverage=1 ||
        status=$?
    fi
    rm -rf "$part_dir"
    if [ "$status" != 0 ]; then return "$status"; fi
  else
    local n="${FUZZ_RUNS:-${runs[$t]}}" s="${FUZZ_SECONDS:-${secs[$t]}}"
    if [ "$seed" != 0 ]; then rm -rf "$corpus"; fi
    mkdir -p "$corpus"
    echo "fuzz: fuzz_$t, seed $seed, $n inputs x $workers, at most ${s} s"
    args+=(-seed="$seed" -runs="$n" -max_total_time="$s")
    # shellcheck disable=SC2206
    args+=(${FUZZ_FLAGS:-})
    if [ "$workers" -gt 1 ]; then args+=(-jobs="$workers" -workers="$workers"); fi
    "$bin" "${args[@]}" "$corpus" "$seeds" "fuzz/regressions/$t"
  fi
  echo "fuzz: $t took $(( $(date +%s) - t0 )) s"
}

# FUZZ_PARALLEL targets at a time (default 4), each one's output kept and printed in order once
# all have ended; 1 runs them one after another with their output as it comes.
parallel="${FUZZ_PARALLEL:-4}"
if [ "$parallel" -le 1 ]; then
  for t in $targets; do fuzz_one "$t"; done
else
  declare -A pids=()
  failed=0
  for t in $targets; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    fuzz_one "$t" > "$build/run-$t.log" 2>&1 &
    pids[$t]=$!
  done
  for t in $targets; do
    status=0
    wait "${pids[$t]}" || status=$?
    cat "$build/run-$t.log"
    if [ "$status" != 0 ]; then echo "fuzz: $t failed ($status)"; failed=1; fi
  done
  if [ "$failed" != 0 ]; then exit 1; fi
fi
if [ "${FUZZ_REPLAY:-0}" = 1 ] && [ -n "${FUZZ_COVERAGE:-}" ]; then
  cat $cov_build/replay-*-*.log | python3 scripts/fuzz_coverage.py --layers > "$FUZZ_COVERAGE"
  cat $cov_build/replay-*-*.log | python3 scripts/fuzz_coverage.py > "${FUZZ_COVERAGE%.md}-files.md"
  echo "fuzz: coverage by layer in $FUZZ_COVERAGE"
fi

#!/usr/bin/env bash
# Starts an exploring run of one target in the background, straight on the fuzzing engine, so
# several targets can run side by side on seeds written once (scripts/fuzz.sh writes the seeds and
# runs its targets one after the other):
#
#   scripts/fuzz_explore.sh TARGET WORKERS RUNS_PER_WORKER [BINARY_DIR] [SEED_DIR]
#
# BINARY_DIR defaults to build/fuzz-fast/fuzz (the UBSan-only tree); its build tree (the folder
# above it, TREE) keeps the corpus in TREE/explore/TARGET, the workers' logs in
# TREE/logs/TARGET/TIME/ (fuzz-N.log, one folder per start) and findings in TREE/crashes/TARGET/.
# SEED_DIR defaults to TREE/seeds. `scripts/fuzz_stats.py TREE/logs` sums the inputs run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
t="$1" workers="$2" runs="$3"
bindir="$(realpath "${4:-build/fuzz-fast/fuzz}")"
tree="$(dirname "$bindir")"
bin="$bindir/fuzz_$t"
seeds="$(realpath "${5:-$tree/seeds}")"
declare -A dict=([net]=ids.dict [panel]=panel.dict [markup]=$root/fuzz/dict/markup.dict
                 [layout]=$root/fuzz/dict/layout.dict [update]=$root/fuzz/dict/json.dict [settings]=$root/fuzz/dict/json.dict)
# Network inputs and markup texts grow slowly toward the limit and cost more the longer they are:
# the exploring runs keep them within 4 KiB (the bounded stage tries longer ones).
declare -A maxlen=([net]=4096 [panel]=65536 [markup]=4096 [layout]=262144 [map]=262144 [update]=262144 [settings]=65536)
if [ ! -d "$seeds/$t" ]; then
  # scripts/fuzz.sh writes them, and writes afresh only its own targets' on every run.
  echo "fuzz_explore: no seeds in $seeds/$t: run FUZZ_TARGETS=$t bash scripts/fuzz.sh first" >&2
  exit 1
fi
corpus="$tree/explore/$t" logs="$tree/logs/$t/$(date -u +%H%M%S)" crashes="$tree/crashes/$t"
mkdir -p "$corpus" "$logs" "$crashes"
args=(-seed=0 -runs="$runs" -timeout=30 -entropic=0 -print_final_stats=1 -max_len="${FUZZ_MAX_LEN:-${maxlen[$t]}}"
      -artifact_prefix="$crashes/")
if [ -n "${dict[$t]:-}" ]; then
  d="${dict[$t]}"
  # scripts/fuzz.sh writes the network and panel dictionaries beside the seeds' folder.
  [ "${d#/}" = "$d" ] && d="$(dirname "$seeds")/$d"
  args+=(-dict="$d")
fi
# More libFuzzer flags, e.g. FUZZ_FLAGS=-detect_leaks=0 where leak checks cost more than the inputs
# (a leak check scans the whole heap after every input that kept memory, such as a glyph cache's).
# shellcheck disable=SC2206
args+=(${FUZZ_FLAGS:-})
regressions=()
[ -d "$root/fuzz/regressions/$t" ] && regressions=("$root/fuzz/regressions/$t")
# Scratch files (the settings target's database) on a memory file system where there is one.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# One process per worker, each with its own log, in the checkout: the targets read res/ from the
# working folder (libFuzzer's -jobs would write its logs there).
for ((i = 0; i < workers; i++)); do
  nohup "$bin" "${args[@]}" "$corpus" "$seeds/$t" "${regressions[@]}" > "$logs/fuzz-$i.log" 2>&1 &
  echo "fuzz: $t worker $i, pid $!, log $logs/fuzz-$i.log"
done

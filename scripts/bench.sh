#!/usr/bin/env bash
# Runs every benchmark program of the release tree a few times and prints each figure of
# bench/goals.tsv with its goal and a verdict, then the benchmarks the table does not name.
#
#   bash scripts/bench.sh [--runs N] [--cores LIST] [--only REGEX] [--build DIR] [--markdown]
#
#   --runs N      repetitions of each benchmark (default 3); the median is shown
#   --cores LIST  pin every program to these cores (taskset -c LIST, e.g. 13,14)
#   --only REGEX  run only the programs whose name matches (e.g. 'native_|panel')
#   --build DIR   the build tree (default build/release; built by scripts/build.sh)
#   --markdown    print the table as Markdown (the table of docs/performance.md)
#
# The programs run from the project folder with a scratch CLIENT_DATA_DIR and TMPDIR, removed
# after each; without a display the run goes under xvfb-run when it is installed (the window
# benchmarks need one, the others do not). The exit status is 1 when a goal is missed or a
# program fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=3 cores="" only="" build="build/release" markdown=0
usage() { sed -n '4,11p' "$0" | sed 's/^# \{0,1\}//'; }
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --cores) cores="${2:?--cores needs a list}"; shift 2 ;;
    --only) only="${2:?--only needs a pattern}"; shift 2 ;;
    --build) build="${2:?--build needs a folder}"; shift 2 ;;
    --markdown) markdown=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "bench.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "bench.sh: --runs wants a positive number, not '$runs'" >&2; exit 2; }
[[ -z "$cores" || "$cores" =~ ^[0-9]+([-,][0-9]+)*$ ]] ||
  { echo "bench.sh: --cores wants a list like 13,14 or 2-5, not '$cores'" >&2; exit 2; }
[[ "$build" = /* ]] || build="$root/$build"
benchdir="$build/bench"
goals="$root/bench/goals.tsv"

if [[ -z "${DISPLAY:-}" && -z "${BENCH_NO_XVFB:-}" ]] && command -v xvfb-run > /dev/null; then
  BENCH_NO_XVFB=1 exec xvfb-run -a -s "-screen 0 1334x750x24" bash "$0" --runs "$runs" \
    ${cores:+--cores "$cores"} ${only:+--only "$only"} --build "$build" \
    $([[ $markdown = 1 ]] && echo --markdown)
fi

shopt -s nullglob
programs=()
for p in "$benchdir"/bench_*; do
  [[ -x "$p" && -f "$p" ]] || continue
  [[ -z "$only" || "$(basename "$p")" =~ $only ]] && programs+=("$p")
done
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "bench.sh: no benchmark programs in $benchdir${only:+ matching '$only'} (build them: bash scripts/build.sh)" >&2
  exit 2
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/bench-sh.XXXXXX")"
trap 'rm -rf "$out"' EXIT
pin=()
if [[ -n "$cores" ]]; then
  command -v taskset > /dev/null || { echo "bench.sh: --cores needs taskset (util-linux)" >&2; exit 2; }
  taskset -c "$cores" true 2> /dev/null || { echo "bench.sh: cannot pin to cores $cores on this machine" >&2; exit 2; }
  pin=(taskset -c "$cores")
fi
failed=()
cd "$root"
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  echo "bench.sh: $name ($runs runs${cores:+, cores $cores})" >&2
  mkdir -p "$out/data" "$out/tmp"
  if ! CLIENT_DATA_DIR="$out/data" TMPDIR="$out/tmp" "${pin[@]}" "$p" --benchmark_repetitions="$runs" \
      --benchmark_out="$out/$name.json" --benchmark_out_format=json > "$out/$name.log" 2>&1; then
    echo "bench.sh: $name failed; the end of its output:" >&2
    tail -n 5 "$out/$name.log" >&2
    failed+=("$name")
  fi
  rm -rf "$out/data" "$out/tmp"
done

echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)${cores:+; pinned to cores $cores}; $runs runs each, medians"
status=0
python3 "$root/scripts/bench_table.py" "$goals" "$out" "$markdown" || status=$?
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Programs that failed: ${failed[*]}"
  status=1
fi
exit $status

#!/usr/bin/env python3
"""Inputs run by the exploring runs of each target, from libFuzzer's worker logs.

    scripts/fuzz_stats.py [LOG_ROOT]   (default build/fuzz-fast/logs: TARGET/**/fuzz-N.log)

Per log the final stats' stat::number_of_executed_units when the worker ended, else its last
"#N" status line (a worker still running or stopped); per target the sum over its logs, the
mean rate of the last status lines and whether any log reports a crash or sanitizer error.
"""
import pathlib
import re
import sys

STATUS = re.compile(r"^#(\d+)\s+\S+.*?exec/s: (\d+)")
FINAL = re.compile(r"^stat::number_of_executed_units: (\d+)")
FAULT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")


def read_log(path):
    runs, rate, final, fault = 0, 0, None, None
    with open(path, errors="replace") as f:
        for line in f:
            m = STATUS.match(line)
            if m:
                runs, rate = int(m.group(1)), int(m.group(2))
            m = FINAL.match(line)
            if m:
                final = int(m.group(1))
            if fault is None and FAULT.search(line):
                fault = line.strip()
    return (final if final is not None else runs), rate, final is not None, fault


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else "build/fuzz-fast/logs")
    if not root.is_dir():
        print(f"fuzz_stats: no folder {root}", file=sys.stderr)
        return 1
    print("| Target | Logs | Inputs run | Inputs/s (sum of the last rates) | Ended | Findings |")
    print("|---|---:|---:|---:|---:|---|")
    for target in sorted(p for p in root.iterdir() if p.is_dir()):
        logs = sorted(target.rglob("fuzz-*.log"))
        if not logs:
            continue
        total = rates = ended = 0
        faults = []
        for log in logs:
            runs, rate, done, fault = read_log(log)
            total += runs
            rates += rate if not done else 0
            ended += done
            if fault:
                faults.append(f"{log.relative_to(root)}: {fault[:80]}")
        print(f"| `fuzz_{target.name}` | {len(logs)} | {total:,} | {rates:,} | {ended} | {'; '.join(faults) or 'none'} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""The figure table of scripts/bench.sh: reads the goal table and the JSON output of each
benchmark program, prints each figure (the median of its repetitions) with its goal and a verdict,
then every benchmark the table does not name. Exit status 1 when a goal is missed or a figure of a
program that ran is missing.

    python3 scripts/bench_table.py GOALS.tsv RESULTS_DIR MARKDOWN(0|1)
"""
import json
import os
import statistics
import sys

TIME_UNITS = {"s": 1e9, "ms": 1e6, "us": 1e3, "ns": 1.0}


class Row:
    def __init__(self, line_no, fields):
        self.line_no = line_no
        self.program, self.benchmark, self.value, self.unit, goal, self.figure = fields
        self.op, self.goal = None, None
        if goal != "-":
            op, _, number = goal.partition(" ")
            if op not in ("<=", ">="):
                raise ValueError(f"goal '{goal}' is not '<= N', '>= N' or '-'")
            self.op, self.goal = op, float(number)
        if self.value in ("time", "cpu") and self.unit not in TIME_UNITS:
            raise ValueError(f"time unit '{self.unit}' is not one of {', '.join(TIME_UNITS)}")


def read_goals(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 6:
                sys.exit(f"{path}:{no}: wants 6 tab-separated columns, has {len(fields)}")
            try:
                rows.append(Row(no, fields))
            except ValueError as e:
                sys.exit(f"{path}:{no}: {e}")
    return rows


def read_results(folder):
    """{program: {run_name: [iteration entries]}} for every program with a JSON file."""
    results = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        program = name[:-len(".json")]
        runs = results.setdefault(program, {})
        try:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, json.JSONDecodeError) as e:
            print(f"bench.sh: {program}: unreadable output ({e})", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            runs.setdefault(b.get("run_name", b["name"]), []).append(b)
    return results


def find_runs(runs, benchmark):
    exact = [k for k in runs if k == benchmark]
    return exact or [k for k in runs if k.startswith(benchmark + "/")]


def value_of(entry, value, unit):
    if value in ("time", "cpu"):
        ns = entry["real_time" if value == "time" else "cpu_time"] * TIME_UNITS[entry.get("time_unit", "ns")]
        return ns / TIME_UNITS[unit]
    return entry.get(value)


def number(v):
    if v == 0:
        return "0"
    if abs(v) >= 1e6:
        return f"{v / 1e6:.3g} million"
    if abs(v) >= 100:
        return f"{v:,.0f}"
    return f"{v:.4g}"


def goal_text(row):
    if row.op is None:
        return ""
    return f"{'at most' if row.op == '<=' else 'at least'} {number(row.goal)} {row.unit}"


def evaluate(row, results):
    """(measured text, verdict, failed)"""
    runs = results[row.program]
    names = find_runs(runs, row.benchmark)
    if len(names) != 1:
        what = "not found" if not names else f"matches {len(names)} runs"
        return "", f"MISSING ({what})", True
    entries = runs[names[0]]
    errors = [e.get("error_message", "") for e in entries if e.get("error_occurred")]
    if errors:
        return "", f"skipped: {errors[0]}", False
    values = [value_of(e, row.value, row.unit) for e in entries]
    if any(v is None for v in values):
        return "", f"MISSING (no counter {row.value})", True
    median = statistics.median(values)
    spread = f" ({number(min(values))}-{number(max(values))})" if len(values) > 1 else ""
    measured = f"{number(median)} {row.unit}{spread}"
    if row.op is None:
        return measured, "", False
    met = median <= row.goal if row.op == "<=" else median >= row.goal
    return measured, "met" if met else "MISSED", not met


def print_table(header, lines, markdown):
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for line in lines:
            print("| " + " | ".join(c.replace("|", "\\|") for c in line) + " |")
        return
    widths = [max(len(r[i]) for r in [header] + lines) for i in range(len(header))]
    for line in [header] + lines:
        print("  ".join(c.ljust(w) for c, w in zip(line, widths)).rstrip())


def main():
    goals, folder, markdown = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    rows = read_goals(goals)
    results = read_results(folder)
    failed = False
    lines, named = [], set()
    for row in rows:
        if row.program not in results:
            continue
        measured, verdict, bad = evaluate(row, results)
        failed |= bad
        named.update((row.program, n) for n in find_runs(results[row.program], row.benchmark))
        lines.append([row.figure, goal_text(row), measured, verdict,
                      f"`{row.program} --benchmark_filter={row.benchmark}`"])
    if not markdown:
        lines = [line[:4] for line in lines]
    print_table(["Figure", "Goal", "Measured", "Verdict"] + (["Command"] if markdown else []), lines, markdown)

    others = []
    for program, runs in sorted(results.items()):
        for name, entries in runs.items():
            if (program, name) in named:
                continue
            if any(e.get("error_occurred") for e in entries):
                others.append([program, name, "skipped: " + entries[0].get("error_message", "")])
                continue
            unit = entries[0].get("time_unit", "ns")
            median = statistics.median(value_of(e, "time", unit) for e in entries)
            others.append([program, name, f"{number(median)} {unit}"])
    if others:
        print()
        print("Benchmarks without a row in bench/goals.tsv (wall clock per iteration):")
        print_table(["Program", "Benchmark", "Measured"], others, markdown)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

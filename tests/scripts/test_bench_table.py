"""The figure table of scripts/bench.sh over made-up benchmark output."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "bench_table.py")


def run(name, real_time, unit="ms", cpu_time=None, **counters):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "real_time": real_time,
             "cpu_time": real_time if cpu_time is None else cpu_time, "time_unit": unit}
    entry.update(counters)
    return entry


def goal(benchmark, value, limit, figure, unit="ms"):
    """A goal table row of the program bench_a."""
    return ("bench_a", benchmark, value, unit, limit, figure)


class BenchTableTest(unittest.TestCase):
    def table(self, goals, results, markdown=False):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "goals.tsv"), "w", encoding="utf-8") as f:
                f.write("# a comment\n\n" + "".join("\t".join(row) + "\n" for row in goals))
            out = os.path.join(d, "out")
            os.mkdir(out)
            for program, benchmarks in results.items():
                with open(os.path.join(out, program + ".json"), "w", encoding="utf-8") as f:
                    json.dump({"benchmarks": benchmarks}, f)
            p = subprocess.run([sys.executable, SCRIPT, os.path.join(d, "goals.tsv"), out, "1" if markdown else "0"],
                               capture_output=True, text=True)
            return p.returncode, p.stdout, p.stderr

    def line(self, stdout, figure):
        found = [l for l in stdout.splitlines() if figure in l]
        self.assertEqual(len(found), 1, stdout)
        return found[0]

    def test_verdicts_take_the_median_of_the_runs(self):
        goals = [
            goal("BM_Fast", "time", "<= 2", "fast figure"),
            goal("BM_Slow", "time", "<= 2", "slow figure"),
            goal("BM_Rate", "items_per_second", ">= 10e6", "rate figure", unit="messages/s"),
            goal("BM_Micro", "time", "<= 0.5", "micro figure"),
            goal("BM_Cpu", "cpu", "<= 1", "cpu figure"),
            goal("BM_Query/1024", "median_ms", "-", "no-goal figure"),
        ]
        results = {"bench_a": [
            # One slow run of three does not decide: the median does.
            run("BM_Fast", 1.0), run("BM_Fast", 9.0), run("BM_Fast", 1.5),
            run("BM_Slow", 2.5), run("BM_Slow", 2.1), run("BM_Slow", 1.0),
            run("BM_Rate", 1, items_per_second=11e6), run("BM_Rate", 1, items_per_second=9e6),
            run("BM_Rate", 1, items_per_second=10.5e6),
            run("BM_Micro", 450, unit="us"), run("BM_Micro", 480, unit="us"),
            run("BM_Cpu", 5.0, cpu_time=0.8),
            run("BM_Query/1024/iterations:400", 0.5, median_ms=0.47),
            # A longer argument is another benchmark, not a run of BM_Query/1024.
            run("BM_Query/10240/iterations:400", 9.0, median_ms=8.5),
        ]}
        rc, out, _ = self.table(goals, results)
        self.assertEqual(rc, 1, out)
        cases = [
            ("fast figure", "at most 2 ms", "1.5 ms (1-9)", "met"),
            ("slow figure", "at most 2 ms", "2.1 ms", "MISSED"),
            ("rate figure", "at least 10 million messages/s", "10.5 million messages/s", "met"),
            ("micro figure", "at most 0.5 ms", "0.465 ms", "met"),
            ("cpu figure", "at most 1 ms", "0.8 ms", "met"),
            ("no-goal figure", "", "0.47 ms", ""),
        ]
        for figure, wanted_goal, measured, verdict in cases:
            with self.subTest(figure):
                line = self.line(out, figure)
                self.assertIn(wanted_goal, line)
                self.assertIn(measured, line)
                self.assertEqual(line.rstrip().endswith(verdict), True, line)
                if not verdict:
                    self.assertNotIn("met", line)

    def test_all_goals_met_exits_zero_and_unnamed_benchmarks_are_listed(self):
        goals = [goal("BM_Fast", "time", "<= 2", "fast figure"),
                 ("bench_gone", "BM_X", "time", "ms", "<= 2", "figure of a program not run")]
        results = {"bench_a": [run("BM_Fast", 1.0), run("BM_Other", 3000, unit="us"),
                               {"name": "BM_Fast_median", "run_name": "BM_Fast", "run_type": "aggregate",
                                "aggregate_name": "median", "real_time": 99, "cpu_time": 99, "time_unit": "ms"}]}
        rc, out, _ = self.table(goals, results)
        self.assertEqual(rc, 0, out)
        self.assertIn("1 ms", self.line(out, "fast figure"), "aggregates are not runs")
        self.assertNotIn("figure of a program not run", out)
        self.assertIn("3,000 us", self.line(out, "BM_Other"))

    def test_missing_figures_and_skipped_benchmarks(self):
        goals = [
            goal("BM_Renamed", "time", "<= 2", "renamed figure"),
            goal("BM_Fast", "no_such_counter", "<= 2", "counter figure"),
            goal("BM_Q", "time", "<= 2", "ambiguous figure"),
            goal("BM_Window", "time", "<= 4", "window figure"),
        ]
        results = {"bench_a": [
            run("BM_Fast", 1.0), run("BM_Q/1", 1.0), run("BM_Q/2", 1.0),
            {"name": "BM_Window", "run_name": "BM_Window", "run_type": "iteration", "error_occurred": True,
             "error_message": "no display", "real_time": 0, "cpu_time": 0, "time_unit": "ms"},
        ]}
        rc, out, _ = self.table(goals, results)
        self.assertEqual(rc, 1, out)
        self.assertIn("MISSING (not found)", self.line(out, "renamed figure"))
        self.assertIn("MISSING (no counter no_such_counter)", self.line(out, "counter figure"))
        self.assertIn("MISSING (matches 2 runs)", self.line(out, "ambiguous figure"))
        self.assertIn("skipped: no display", self.line(out, "window figure"))

    def test_markdown_has_the_command_column(self):
        rc, out, _ = self.table([goal("BM_Fast", "time", "<= 2", "fast | figure")],
                                {"bench_a": [run("BM_Fast", 1.0)]}, markdown=True)
        self.assertEqual(rc, 0, out)
        self.assertIn("| Figure | Goal | Measured | Verdict | Command |", out)
        self.assertIn("| fast \\| figure | at most 2 ms | 1 ms | met | `bench_a --benchmark_filter=BM_Fast` |", out)

    def test_bad_goal_lines_are_refused_with_their_line(self):
        bad = [
            (goal("BM_Fast", "time", "< 2", "figure"), "goal '< 2'"),
            (goal("BM_Fast", "time", "<= 2", "figure", unit="minutes"), "time unit 'minutes'"),
            (("bench_a", "BM_Fast", "time", "ms", "<= 2"), "wants 6 tab-separated columns"),
        ]
        for row, message in bad:
            with self.subTest(message):
                rc, out, err = self.table([row], {"bench_a": [run("BM_Fast", 1.0)]})
                self.assertNotEqual(rc, 0)
                self.assertIn("goals.tsv:3: ", err)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The difficulty report's table as its check reads it back: the curve of each row recovered from
its written cells, and two levels with the same curve named, so that a pair of levels that play
alike cannot come back unnoticed."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import level_report  # noqa: E402

HEAD = """# Levels: how hard each one is

Written by `tools/level_report.py`, which drives every level of the level table with the autopilot, 4 seeds at each care.

| level | chapter | route | careful time | best time | crates | care 0 | care 0.25 | care 0.5 | care 0.75 | care 1 |
|---|---|---|---|---|---|---|---|---|---|---|
"""


def row(level, crates, cells, route=300):
    return "| %d | 1 | %d m | 41.9 s | 28.0 s | %d | %s |\n" % (level, route, crates, " | ".join(cells))


def table(*rows, digest="0123456789abcdef"):
    return HEAD + "".join(rows) + "\nNo two levels have the same curve.\n\n<!-- level scenes: %s -->\n" % digest


A = ["0.0 ± 0.0", "0.0 ± 0.0", "1.5 ± 0.9", "2.0 ± 0.0", "3.0 ± 0.0"]


class ReadTable(unittest.TestCase):
    def test_rows_routes_crates_and_digest_are_read(self):
        rows, digest = level_report.read_table(table(row(1, 3, A, route=309), row(2, 5, A, route=368)))
        self.assertEqual(sorted(rows), [1, 2])
        self.assertEqual(rows[1][:2], (309, 3))
        self.assertEqual(rows[2][:2], (368, 5))
        self.assertEqual(digest, "0123456789abcdef")

    def test_a_table_without_a_digest_reads_none(self):
        self.assertIsNone(level_report.read_table(HEAD + row(1, 3, A))[1])

    def test_the_curve_comes_back_from_means_written_to_one_decimal(self):
        # Over four seeds a mean is a quarter: 3.75 is written "3.8", 0.25 "0.2", 1.75 "1.7".
        cases = [
            (["0.0 ± 0.0", "0.2 ± 0.4", "1.7 ± 2.4", "3.8 ± 2.2", "5.0 ± 0.0"], 5, (0.0, 0.05, 0.35, 0.75, 1.0)),
            (A, 3, (0.0, 0.0, 0.5, 0.67, 1.0)),
            (["0.0 ± 0.0", "5.0 ± 0.0", "5.0 ± 0.0", "5.2 ± 0.4", "7.0 ± 0.0"], 7, (0.0, 0.71, 0.71, 0.75, 1.0)),
        ]
        for cells, crates, want in cases:
            with self.subTest(cells=cells):
                rows, _ = level_report.read_table(table(row(4, crates, cells)))
                self.assertEqual(rows[4][2], want)

    def test_the_curve_read_back_is_the_one_the_report_works_out_from_the_runs(self):
        runs = [[0, 0, 0, 0], [0, 0, 5, 0], [5, 0, 5, 5], [5, 5, 5, 5], [5, 5, 5, 5]]
        cells = []
        for kept in runs:
            mean = sum(kept) / 4
            cells.append("%.1f ± %.1f" % (mean, 0.0))
        rows, _ = level_report.read_table(table(row(1, 5, cells)))
        self.assertEqual(rows[1][2], level_report.curve(runs, 5))


class Twins(unittest.TestCase):
    def test_groups_of_levels_with_the_same_curve(self):
        cases = [
            ("all different", {1: (0, 0.5), 2: (0, 0.6), 3: (0.1, 0.5)}, []),
            ("one pair", {1: (0, 0.5), 2: (0, 0.6), 3: (0, 0.5)}, [[1, 3]]),
            ("a three and a pair", {5: (0, 1), 2: (0, 1), 9: (0, 1), 4: (0.2, 1), 7: (0.2, 1), 8: (0.3, 1)},
             [[2, 5, 9], [4, 7]]),
        ]
        for what, curves, want in cases:
            with self.subTest(what):
                self.assertEqual(sorted(level_report.twins(curves)), want)


class TableCheck(unittest.TestCase):
    def check(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False, encoding="utf-8") as f:
            f.write(text)
        err = io.StringIO()
        try:
            with redirect_stderr(err):
                status = level_report.table_twins(f.name)
        finally:
            os.unlink(f.name)
        return status, err.getvalue()

    def test_levels_alike_fail_the_check_and_are_named(self):
        other = ["0.0 ± 0.0", "0.0 ± 0.0", "2.0 ± 0.0", "2.0 ± 0.0", "3.0 ± 0.0"]
        # Levels 2 and 4 keep the same shares of different loads (1.5 of 3 and 3 of 6 are both a half);
        # level 3 keeps the same crates as level 2 out of more, which is another curve.
        double = ["0.0 ± 0.0", "0.0 ± 0.0", "3.0 ± 0.0", "4.0 ± 0.0", "6.0 ± 0.0"]
        status, err = self.check(table(row(1, 3, other), row(2, 3, A), row(3, 7, A), row(4, 6, double)))
        self.assertEqual(status, 1)
        self.assertIn("levels with the same curve of crates kept: 2, 4; change", err)

    def test_levels_that_differ_in_one_cell_pass(self):
        close = list(A)
        close[3] = "2.2 ± 0.4"
        status, err = self.check(table(row(1, 3, A), row(2, 3, close)))
        self.assertEqual((status, err), (0, ""))

    def test_a_missing_table_fails_saying_so(self):
        err = io.StringIO()
        with redirect_stderr(err):
            status = level_report.table_twins(os.path.join(tempfile.gettempdir(), "no-such-levels-table.md"))
        self.assertEqual(status, 1)
        self.assertIn("cannot read", err.getvalue())


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The level generator's check: it passes on the shipped content and fails, naming the file, on a
copy of data/ where one generated file was edited by hand or is missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "make_levels.py")


def check(root):
    return subprocess.run([sys.executable, TOOL, "--check", "--root", root], capture_output=True, text=True)


class MakeLevelsCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tovren-levels-")
        shutil.copytree(os.path.join(ROOT, "data"), os.path.join(cls.tmp, "data"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        shutil.rmtree(os.path.join(self.tmp, "data"))
        shutil.copytree(os.path.join(ROOT, "data"), os.path.join(self.tmp, "data"))

    def edit(self, name, old, new):
        path = os.path.join(self.tmp, "data", name)
        with open(path) as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w") as f:
            f.write(text.replace(old, new, 1))

    def test_the_shipped_content_is_what_the_tool_makes(self):
        r = check(ROOT)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_each_kind_of_generated_file_edited_by_hand_is_named(self):
        cases = [("scenes/level_builder_3.json", '"intensity": ', '"intensity": 2'),
                 ("scenes/Menu.json", '"localLevel": 9', '"localLevel": 8'),
                 ("build.json", '"level_builder_3"', '"level_builder_9"')]
        for name, old, new in cases:
            with self.subTest(name):
                self.setUp()
                self.edit(name, old, new)
                r = check(self.tmp)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("data/" + name + " differs", r.stderr)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)

    def test_a_missing_scene_is_named(self):
        os.remove(os.path.join(self.tmp, "data", "scenes", "level_builder_2.json"))
        r = check(self.tmp)
        self.assertEqual(r.returncode, 1)
        self.assertIn("data/scenes/level_builder_2.json differs", r.stderr)

    def test_the_check_writes_nothing(self):
        self.edit("scenes/level_builder_1.json", '"intensity": ', '"intensity": 2')
        check(self.tmp)
        with open(os.path.join(self.tmp, "data", "scenes", "level_builder_1.json")) as f:
            self.assertIn('"intensity": 2', f.read())


if __name__ == "__main__":
    unittest.main()

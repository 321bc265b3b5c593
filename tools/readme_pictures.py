#!/usr/bin/env python3
"""Makes the README's pictures of the game from the built release game, headless and offscreen,
through the automation protocol: the showroom (docs/menu.png), the level pages with the best
results of a few finished levels (docs/level-pages.png), level 1 a second in (docs/level.png), its
level-complete panel after a careful autopilot drive (docs/level-complete.png) and the test yard
(docs/yard.png). Each picture comes from a fresh, throwaway data folder, so the player's own
progress is never read or touched. Run after a content or HUD change, look at the pictures, commit.

Run from the repository root after a release build:  python3 tools/readme_pictures.py
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "release", "bin", "tovren")
DOCS = os.path.join(ROOT, "docs")


def shot(name, commands, scene=None, seed=5):
    """Runs the game headless with the commands and a screenshot into docs/NAME at the end."""
    with tempfile.TemporaryDirectory(prefix="tovren-pictures-") as data:
        target = os.path.join(DOCS, name)
        lines = commands + [{"cmd": "screenshot", "file": target}, {"cmd": "quit"}]
        args = [BIN, "--headless", "--render", "--automation", "--data-dir", data, "--seed", str(seed)]
        if scene:
            args += ["--scene", scene]
        run = subprocess.run(args, input="".join(json.dumps(c) + "\n" for c in lines), capture_output=True,
                             text=True, cwd=ROOT, check=False)
        replies = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
        failed = [(c, r) for c, r in zip(lines, replies) if not r.get("ok")]
        if failed or len(replies) < len(lines) - 1:
            sys.exit(f"readme_pictures: {name}: {failed[0] if failed else run.stderr.strip()}")
        print(f"readme_pictures: wrote docs/{name}")


def settings(key, value):
    return {"cmd": "settings", "key": key, "value": value, "kind": "int"}


def main():
    if not os.access(BIN, os.X_OK):
        sys.exit(f"readme_pictures: no game at {BIN}; build it first (cmake --build --preset release)")
    menu = [{"cmd": "step", "frames": 180}]
    shot("menu.png", menu)
    # Three levels finished with three, two and one stars, the fourth open.
    finished = [settings("level_pass", 3)] + [settings(f"best_stars_{n}", 3 - n) for n in range(3)] + \
               [settings(f"best_time_ms_{n}", 45000 + 5000 * n) for n in range(3)]
    # A key once the page is up shows the keyboard focus (on the first level), pressing nothing.
    shot("level-pages.png", finished + menu + [{"cmd": "tap", "path": "/MenuCanvas/Showroom/SelectBtn"},
                                              {"cmd": "step", "frames": 30},
                                              {"cmd": "key", "name": "right", "action": "tap"},
                                              {"cmd": "step", "frames": 5}])
    start = menu + [{"cmd": "play", "number": 1},
                    {"cmd": "until", "condition": {"active": "/LevelUI/Controls/pauseBtn"}, "frames": 120},
                    {"cmd": "step", "frames": 60}]
    shot("level.png", start)
    shot("level-complete.png", start + [
        {"cmd": "autopilot", "care": 1},
        {"cmd": "until", "condition": {"active": "/LevelUI/Panels/LevelCompletePanel"}, "frames": 12000},
        {"cmd": "step", "frames": 40}])
    shot("yard.png", [{"cmd": "drive", "throttle": 1}, {"cmd": "step", "frames": 180}], scene="Yard")


if __name__ == "__main__":
    main()

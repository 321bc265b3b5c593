#!/usr/bin/env python3
"""Times a level frame rendered headless (offscreen, 1280x720) in two builds, taking turns.

    python3 tools/level_frame_cost.py BUILD_A BUILD_B [--scene level_builder_1 | --level N [--level-a M]] [--rounds 5]

Each BUILD is a build folder (holding bin/tovren) or the tovren binary itself; each runs from the
checkout it was built in, with its own content. Each round starts both, steps 40 frames to settle,
then steps them in turns, 10 frames at a time (A B, then B A), 20 times each, with the truck standing
at its start: both see the same load. Prints per round the median milliseconds a frame took in each
and their ratio B / A (and that of the CPU time the processes spent, which a busy machine spreads
less), then the ranges over the rounds and the load average at the end.
With --no-shadows-too, BUILD_B is also timed with its sun's shadows switched off (an automation
`set` on the scene's active Light, wherever the level put it), the same binary's frame without the
shadow pass.
With --drive THROTTLE the trucks drive off from their starts (an automation `drive`) once settled,
so the shadow map, kept while nothing in it moves, is drawn again every frame.
A level scene started with --scene runs with the scene's own settings (the chapter's first road,
without the level table's load and hint). --level N plays level N of the menu's level table instead
(an automation `play`, as its button starts it), in both builds; --level-a M plays level M in
BUILD_A, for a level BUILD_A does not have (a chapter it has no scene for).
"""
import argparse
import json
import os
import subprocess
import tempfile
import time
import statistics


def binary(path):
    return path if os.path.isfile(path) else os.path.join(path, "bin", "tovren")


def checkout(exe):
    # build/<preset>/bin/tovren -> the checkout
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(exe)))))


def light_path(objects, prefix=""):
    """The automation path of the first object active in the hierarchy that has a Light, in scene
    order, or None. Same-named siblings are told apart as name[i], counting from 0."""
    seen = {}
    for o in objects:
        i = seen.get(o["name"], 0)
        seen[o["name"]] = i + 1
        if not o["active"]:
            continue
        path = prefix + "/" + o["name"] + (f"[{i}]" if i else "")
        if "Light" in o["components"]:
            return path
        found = light_path(o["children"], path)
        if found:
            return found
    return None


class Run:
    """One build running the level, answering automation commands."""

    def __init__(self, exe, scene, shadows=True, throttle=0.0, level=None):
        self.exe = exe
        self.data = tempfile.TemporaryDirectory()
        start = [] if level else ["--scene", scene]
        self.p = subprocess.Popen([exe, "--headless", "--render", "--automation", "--data-dir", self.data.name] + start,
                                  cwd=checkout(exe), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if level:
            self.scene = self.ask({"cmd": "play", "number": level})["scene"]
        else:
            self.scene = scene
        self.ask({"cmd": "step", "frames": 30})
        if not shadows:
            sun = light_path(self.ask({"cmd": "tree"})["objects"])
            if sun is None:
                raise SystemExit(f"level_frame_cost: {exe}: scene {scene} has no active Light to switch shadows off on")
            self.ask({"cmd": "set", "path": sun, "component": "Light", "field": "shadows", "value": False})
        self.ask({"cmd": "step", "frames": 10})
        if throttle:
            self.ask({"cmd": "drive", "throttle": throttle, "brake": 0, "steer": 0})
            self.ask({"cmd": "step", "frames": 20})

    def ask(self, cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        reply = json.loads(self.p.stdout.readline())
        if not reply.get("ok"):
            raise SystemExit(f"level_frame_cost: {self.exe}: {cmd} answered {reply}")
        return reply

    def chunk_ms(self, frames):
        start = time.perf_counter()
        self.ask({"cmd": "step", "frames": frames})
        return (time.perf_counter() - start) * 1000.0 / frames

    def close(self):
        self.ask({"cmd": "quit"})
        self.p.wait()
        self.data.cleanup()


def cpu_seconds(p):
    """User and system time of a process so far, its rasteriser's threads included (Linux)."""
    fields = open(f"/proc/{p.pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def frame_ms(runs, chunks, frames):
    """Median milliseconds a frame takes in each run, the runs stepping in turns, chunk by chunk,
    and the CPU milliseconds each run spent a frame over all its chunks."""
    times = [[] for _ in runs]
    cpu0 = [cpu_seconds(r.p) for r in runs]
    for c in range(chunks):
        order = list(range(len(runs)))
        if c % 2:
            order.reverse()
        for i in order:
            times[i].append(runs[i].chunk_ms(frames))
    cpu = [(cpu_seconds(r.p) - c) * 1000.0 / (chunks * frames) for r, c in zip(runs, cpu0)]
    return [statistics.median(t) for t in times], cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--scene", default="level_builder_1")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--frames", type=int, default=10)
    ap.add_argument("--chunks", type=int, default=20)
    ap.add_argument("--no-shadows-too", action="store_true")
    ap.add_argument("--drive", type=float, default=0.0, metavar="THROTTLE")
    ap.add_argument("--level", type=int, metavar="N", help="play level N of the menu's level table in both builds")
    ap.add_argument("--level-a", type=int, metavar="M", help="play level M in BUILD_A instead")
    args = ap.parse_args()
    if args.level_a and not args.level:
        ap.error("--level-a needs --level")
    level_a = args.level_a or args.level
    a, b = binary(args.a), binary(args.b)
    ratios, cpus, offs, ta, tb = [], [], [], [], []
    for r in range(args.rounds):
        runs = [Run(a, args.scene, throttle=args.drive, level=level_a), Run(b, args.scene, throttle=args.drive, level=args.level)]
        if args.no_shadows_too:
            runs.append(Run(b, args.scene, shadows=False, throttle=args.drive, level=args.level))
        if r == 0 and args.level:
            print(f"A plays level {level_a} ({runs[0].scene}), B level {args.level} ({runs[1].scene})", flush=True)
        t, cpu = frame_ms(runs, args.chunks, args.frames)
        for run in runs:
            run.close()
        ta.append(t[0])
        tb.append(t[1])
        ratios.append(t[1] / t[0])
        cpus.append(cpu[1] / cpu[0])
        line = f"round {r + 1}: A {t[0]:.1f} ms, B {t[1]:.1f} ms, B/A {ratios[-1]:.2f} (CPU time {cpus[-1]:.2f})"
        if args.no_shadows_too:
            offs.append(t[2])
            line += f"; B without shadows {t[2]:.1f} ms, B/B-without {t[1] / t[2]:.2f} (CPU time {cpu[1] / cpu[2]:.2f})"
        print(line, flush=True)
    load = os.getloadavg()[0]
    print(f"A {min(ta):.1f}-{max(ta):.1f} ms, B {min(tb):.1f}-{max(tb):.1f} ms, "
          f"B/A {min(ratios):.2f}-{max(ratios):.2f} (CPU time {min(cpus):.2f}-{max(cpus):.2f}), load {load:.0f}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Ad session report: what a player's half hour looks like to the ad service.

Runs the game's simulated player session (tovren --headless --session MINUTES) under four network
settings, each on top of data/ads.json, for a few seeds, and writes docs/ads-session.md (the counts,
as ranges over the seeds) and docs/ads-session.png (a timeline per setting, first seed).

  tools/ads_session.py [--minutes 30] [--seeds 1,2,3,4,5] [--tovren build/release/bin/tovren]
  tools/ads_session.py --check     plays the same sessions and fails if docs/ads-session.md (and the
                                   digest of the timelines its picture draws) is not what they give now

The test suite runs the check (ctest -R Docs), so the counts in docs/ never go stale: after a change
to the game, the ad settings or the levels, run the tool and commit what it writes.

Build the game first (cmake --preset release && cmake --build --preset release --target tovren).
The picture needs Debian's python3-matplotlib (in /usr/bin/python3, hence the first line), which the
tool installs through tools/setup.sh when it is missing.
"""
import argparse
import concurrent.futures
import difflib
import hashlib
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PRIMARY = ("banner", "interstitial", "rewarded")


def primary_fill(rate):
    return {"kinds": {k: {"fillRate": rate} for k in PRIMARY}}


# (name, what it changes on top of data/ads.json)
SETTINGS = [
    ("data/ads.json as it is", {}),
    ("primary fills half the loads", primary_fill(0.5)),
    ("primary never fills", primary_fill(0.0)),
    ("video network unsupported", {"video": {"supported": False}}),
]


def run_session(tovren, minutes, seed, ads):
    args = [tovren, "--headless", "--session", str(minutes), "--seed", str(seed), "--ads", json.dumps(ads)]
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit(f"ads_session: {' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return json.loads(done.stdout)


def span(values):
    lo, hi = min(values), max(values)
    # Shares come as fractions, counts as whole numbers.
    fmt = (lambda v: f"{v:.0%}") if any(isinstance(v, float) for v in values) else (lambda v: f"{v:g}")
    return fmt(lo) if lo == hi else f"{fmt(lo)}–{fmt(hi)}"


def gap(values):
    known = [v for v in values if v >= 0]
    if not known:
        return "none (fewer than two)"
    lo, hi = min(known), max(known)
    text = f"{lo:.0f}" if round(lo) == round(hi) else f"{lo:.0f}–{hi:.0f}"
    return text + " s" + ("" if len(known) == len(values) else f" ({len(values) - len(known)} seeds: fewer than two)")


def share(part, whole):
    return part / whole if whole > 0 else 0.0


ROWS = [
    ("level attempts started / complete / failed / left", lambda r: None),
    ("interstitials requested (pause, menu, next, restart)", lambda r: r["interstitials"]["requested"]),
    ("… held back by the pacing gap", lambda r: r["interstitials"]["heldBack"]),
    ("… asked before the ad service had started", lambda r: r["interstitials"]["beforeTheService"]),
    ("… shown", lambda r: r["interstitials"]["shown"]),
    ("… of those fallen back to the video network", lambda r: r["interstitials"]["fallenBack"]),
    ("… due with nothing to show", lambda r: r["interstitials"]["nothingToShow"]),
    ("largest gap a player waited between two interstitials", lambda r: None),
    ("rewarded offers (showroom video button)", lambda r: r["rewarded"]["offers"]),
    ("… \"VIDEO IS NOT READY!\"", lambda r: r["rewarded"]["notReady"]),
    ("… shown", lambda r: r["rewarded"]["shown"]),
    ("… rewards granted (100 coins each)", lambda r: r["rewarded"]["granted"]),
    ("banner visible, share of pause time", lambda r: r["banner"]["pauseShare"]),
    ("banner visible, share of menu time", lambda r: r["banner"]["menuShare"]),
    ("banner visible, share of menu and pause time", lambda r: r["banner"]["menuAndPauseShare"]),
]
LOAD_KINDS = [("banner", "primary banner"), ("interstitial", "primary interstitial"), ("rewarded", "primary rewarded"),
              ("video", "video network, plain video"), ("rewardedVideo", "video network, rewarded video")]


def cell(name, getter, reports):
    if name.startswith("level attempts"):
        return " / ".join(span([r["levels"][k] for r in reports]) for k in ("started", "complete", "failed", "abandoned"))
    if name.startswith("largest gap"):
        return gap([r["interstitials"]["largestGap"] for r in reports])
    return span([getter(r) for r in reports])


def settings_line(report):
    n = report["networks"]
    fills = ", ".join(f"{k} {n['kinds'][k]['fillRate']:g}" for k in n["kinds"])
    video = "supported" if n["videoSupported"] else "unsupported"
    return f"fill rates {fills}; video network {video}; viewer {n['viewer']}, adverts {n['advertSeconds']:g} s"


def timeline_digest(results):
    """What the picture draws (the first seed's timeline under each setting), as a short digest."""
    drawn = [reports[0]["timeline"] for reports in results]
    return hashlib.sha256(json.dumps(drawn, sort_keys=True).encode()).hexdigest()[:16]


def markdown(minutes, seeds, results):
    names = [name for name, _ in SETTINGS]
    out = []
    out.append("# Ad session report: what a player's half hour looks like to the ad service\n")
    out.append(f"Written by `tools/ads_session.py` (do not edit by hand): the simulated player of "
               f"`tovren --headless --session {minutes:g}` played {minutes:g} minutes on the game's clock under each "
               f"setting below, once per seed ({', '.join(map(str, seeds))}); each cell is the range over the seeds. "
               "The player starts in the showroom, now and then watches a rewarded video there, opens the furthest "
               "level, lets the autopilot drive it at a care drawn for that attempt, pauses now and then "
               "(3–20 s), restarts after a failure, goes on after a completion and back to the menu every two to "
               "five levels. It presses only what is on screen, so it waits out every advert.\n")
    out.append("![A timeline per setting](ads-session.png)\n")
    out.append(f"<!-- the timelines drawn in ads-session.png, digest {timeline_digest(results)} -->\n")
    out.append("## Settings\n")
    out.append("Each setting is `data/ads.json` with the change shown; the line under it is what the networks ran with.\n")
    for (name, change), reports in zip(SETTINGS, results):
        out.append(f"- **{name}**: `--ads '{json.dumps(change)}'` — {settings_line(reports[0])}")
    out.append("")
    out.append("## Counts\n")
    out.append("| | " + " | ".join(names) + " |")
    out.append("|---" * (len(names) + 1) + "|")
    for name, getter in ROWS:
        out.append(f"| {name} | " + " | ".join(cell(name, getter, reports) for reports in results) + " |")
    for kind, label in LOAD_KINDS:
        out.append(f"| loads failed: {label} | " +
                   " | ".join(span([r["loads"][kind]["failed"] for r in reports]) +
                              f" of {span([r['loads'][kind]['requested'] for r in reports])}" for reports in results) + " |")
    for kind, label in LOAD_KINDS[:3]:
        out.append(f"| timed retries: {label} (most in a row) | " +
                   " | ".join(span([r["loads"][kind]["retries"] for r in reports]) +
                              f" ({span([r['loads'][kind]['longestRetryRun'] for r in reports])})" for reports in results) + " |")
    out.append("")
    svc = results[0][0]["service"]
    mode = {0: "Mix", 1: "PrimaryOnly", 2: "VideoOnly"}.get(svc["mode"], f"{svc['mode']} (shows nothing)")
    out.append("## Reading it\n")
    out.append(f"The ad service ran with: banner percentage {svc['bannerPercent']}, interstitial percentage "
               f"{svc['interstitialPercent']}, network mode {mode}, pacing gap {svc['gapSeconds']:g} s, timed retries "
               f"{svc['retrySeconds']:g} s after a failed load while the failure count is at most {svc['maxRetries']}, "
               f"a new rewarded ad {svc['rewardReloadSeconds']:g} s after one closes.\n")
    out.append("- An interstitial is asked for at every pause and every way out of a level; the service shows it only "
               f"when {svc['gapSeconds']:g} s have passed since the last one, and then only if its percentage draw "
               "passes. \"Held back\" counts the asks that fell inside that gap.")
    out.append("- \"Fallen back\" interstitials are the video network's plain video, shown when the primary "
               "interstitial was not loaded or lost its draw.")
    out.append(f"- The banner is asked for once, 3 s after the service starts, and only when its percentage draw "
               f"passes ({svc['bannerPercent'] + 1} times in 100); each timed retry after a failed load draws again. "
               "The game wants it visible only while the pause panel is up, so it is hardly ever seen in the menu.")
    out.append("- Show attempts on an unloaded interstitial or rewarded ad load too and add to the failure count, so "
               "under a network that never fills the timed retries may end before the last one allowed.")
    sessions = [r for reports in results for r in reports]
    if all(r["levels"]["failed"] == 0 for r in sessions):
        out.append("- No attempt failed in these sessions: the levels of this build were completed at every care "
                   "drawn, so the restart after a failure (and the interstitial it asks for) does not appear.")
    out.append("- Once the last level is open the player keeps playing it, and \"next\" on the last level leads "
               "to the menu, so late in a session menu visits (and rewarded offers) come more often.")
    return "\n".join(out) + "\n"


def draw_timelines(path, minutes, results):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.patches import Patch
    from matplotlib.lines import Line2D

    lanes = ["levels", "pauses", "banner", "interstitials", "rewarded", "retries"]
    colours = {"complete": "#4caf50", "failed": "#e53935", "abandoned": "#9e9e9e", "cut": "#c8e6c9",
               "pause": "#ffb300", "banner": "#1e88e5", "primary": "#8e24aa", "video": "#ec407a",
               "rewarded": "#fdd835", "retry": "#37474f", "heldBack": "#8e24aa", "notReady": "#e53935"}
    fig, axes = plt.subplots(len(SETTINGS), 1, figsize=(14, 2.1 * len(SETTINGS) + 0.8), sharex=True)
    for ax, (name, _), reports in zip(axes, SETTINGS, results):
        r = reports[0]
        t = r["timeline"]
        y = {lane: len(lanes) - 1 - i for i, lane in enumerate(lanes)}

        def bars(lane, items, colour_of):
            for s in items:
                start, end = s["start"] / 60, max(s["end"], s["start"]) / 60
                ax.broken_barh([(start, max(end - start, 0.04))], (y[lane] - 0.35, 0.7), color=colour_of(s), lw=0)

        bars("levels", t["levels"], lambda s: colours.get(s.get("what", "cut"), "#c8e6c9"))
        bars("pauses", t["pauses"], lambda s: colours["pause"])
        bars("banner", t["banners"], lambda s: colours["banner"])
        bars("interstitials", t["interstitials"], lambda s: colours["primary" if s["what"] == "primary" else "video"])
        bars("rewarded", t["rewarded"], lambda s: colours["rewarded"])
        for m in t["marks"]:
            x = m["at"] / 60
            if m["what"] == "heldBack":
                ax.plot([x], [y["interstitials"] + 0.45], marker="v", ms=4, color=colours["heldBack"], lw=0)
            elif m["what"] == "notReady":
                ax.plot([x], [y["rewarded"] + 0.45], marker="v", ms=4, color=colours["notReady"], lw=0)
            else:
                ax.plot([x], [y["retries"]], marker="x", ms=5, color=colours["retry"], lw=0)
        ax.set_yticks([y[l] for l in lanes])
        ax.set_yticklabels(lanes, fontsize=8)
        ax.set_ylim(-0.7, len(lanes) - 0.3)
        i = r["interstitials"]
        ax.set_title(f"{name}: {i['shown']} interstitials shown of {i['requested']} asked "
                     f"({i['heldBack']} held back, {i['fallenBack']} from the video network), "
                     f"{r['rewarded']['granted']} rewards, banner {r['banner']['pauseShare']:.0%} of pause time",
                     fontsize=9, loc="left")
        ax.grid(axis="x", color="#eeeeee")
    axes[-1].set_xlim(0, minutes)
    axes[-1].set_xlabel(f"minutes of the session (seed {results[0][0]['seed']})")
    legend = [Patch(color=colours["complete"], label="level complete"), Patch(color=colours["failed"], label="level failed"),
              Patch(color=colours["abandoned"], label="level left"), Patch(color=colours["pause"], label="paused"),
              Patch(color=colours["banner"], label="banner visible"),
              Patch(color=colours["primary"], label="interstitial (primary)"),
              Patch(color=colours["video"], label="interstitial (video network)"),
              Patch(color=colours["rewarded"], label="rewarded view"),
              Line2D([], [], marker="v", color=colours["heldBack"], lw=0, label="held back by the gap"),
              Line2D([], [], marker="v", color=colours["notReady"], lw=0, label="video not ready"),
              Line2D([], [], marker="x", color=colours["retry"], lw=0, label="timed retry")]
    fig.legend(handles=legend, loc="lower center", ncol=6, fontsize=8, frameon=False)
    fig.tight_layout(rect=(0, 0.06, 1, 1))
    fig.savefig(path, dpi=90)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--minutes", type=float, default=30)
    p.add_argument("--seeds", default="1,2,3,4,5")
    p.add_argument("--tovren", default=os.path.join(ROOT, "build", "release", "bin", "tovren"))
    p.add_argument("--docs", default=os.path.join(ROOT, "docs"))
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--check", action="store_true",
                   help="write nothing; exit 1 when docs/ads-session.md is not what the sessions give now")
    a = p.parse_args()
    seeds = [int(s) for s in a.seeds.split(",") if s.strip()]
    if not os.access(a.tovren, os.X_OK):
        sys.exit(f"ads_session: no game at {a.tovren}: build it first "
                 "(cmake --preset release && cmake --build --preset release --target tovren)")
    if a.check:
        sys.exit(check(a, seeds))
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        # Debian's package, installed the way ./play and ./test install theirs; then start afresh.
        if os.environ.get("TOVREN_REPORT_SETUP"):
            sys.exit(f"ads_session: {sys.executable} does not see Debian's python3-matplotlib; "
                     "run the tool as tools/ads_session.py (it starts /usr/bin/python3)")
        setup = f"source '{os.path.join(ROOT, 'tools', 'setup.sh')}' && tovren_install_report_dependencies"
        if subprocess.run(["bash", "-c", setup], check=False).returncode != 0:
            sys.exit("ads_session: the picture needs python3-matplotlib, which could not be installed")
        os.environ["TOVREN_REPORT_SETUP"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:])
    results = play_all(a, seeds, quiet=False)
    os.makedirs(a.docs, exist_ok=True)
    with open(os.path.join(a.docs, "ads-session.md"), "w", encoding="utf-8") as f:
        f.write(markdown(a.minutes, seeds, results))
    draw_timelines(os.path.join(a.docs, "ads-session.png"), a.minutes, results)
    print(f"ads_session: wrote {os.path.join(a.docs, 'ads-session.md')} and ads-session.png", file=sys.stderr)


def play_all(a, seeds, quiet):
    """Every setting for every seed, as many at once as --jobs allows; results[setting][seed index]."""
    jobs = [(i, seed, change) for i, (_, change) in enumerate(SETTINGS) for seed in seeds]
    results = [[None] * len(seeds) for _ in SETTINGS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(a.jobs, 8))) as pool:
        futures = {pool.submit(run_session, a.tovren, a.minutes, seed, change): (i, k)
                   for k, (i, seed, change) in enumerate(jobs)}
        for f in concurrent.futures.as_completed(futures):
            i, k = futures[f]
            results[i][k % len(seeds)] = f.result()
            if not quiet:
                print(f"ads_session: {SETTINGS[i][0]}, seed {jobs[k][1]} done", file=sys.stderr)
    speed = [r["timesRealTime"] for reports in results for r in reports]
    print(f"ads_session: each session ran at {min(speed):.0f}–{max(speed):.0f} times real time", file=sys.stderr)
    return results


def check(a, seeds):
    """0 when the document is what the sessions give now; else 1, with the first differences."""
    path = os.path.join(a.docs, "ads-session.md")
    try:
        with open(path, encoding="utf-8") as f:
            written = f.read()
    except OSError as e:
        print(f"ads_session: cannot read {path}: {e.strerror}", file=sys.stderr)
        return 1
    now = markdown(a.minutes, seeds, play_all(a, seeds, quiet=True))
    if written == now:
        print(f"ads_session: {path} is what the sessions give now", file=sys.stderr)
        return 0
    diff = list(difflib.unified_diff(written.splitlines(), now.splitlines(), "docs/ads-session.md (committed)",
                                     "what the sessions give now", n=0, lineterm=""))
    print(f"ads_session: {path} is stale; run tools/ads_session.py and commit docs/ads-session.md and "
          "docs/ads-session.png. The first differences:", file=sys.stderr)
    for line in diff[:40]:
        print(line, file=sys.stderr)
    return 1


if __name__ == "__main__":
    main()

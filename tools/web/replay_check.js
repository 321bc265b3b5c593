// Plays a recording in the web build under node with --verify and checks that it replays exactly:
// exit code 0, ", as recorded", and (given a summary beside a golden run) the final state hash and
// frame count the summary names. A recording made by the desktop build replaying here is the proof
// that both builds compute the same simulation.
// Usage: node replay_check.js GAME.js RECORDING [SUMMARY]
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");

const [game, recording, summaryFile] = process.argv.slice(2);
if (!game || !recording) {
  console.error("usage: node replay_check.js GAME.js RECORDING [SUMMARY]");
  process.exit(2);
}
// A folder of its own for the run's user data: a replay never touches a player's.
const home = fs.mkdtempSync(path.join(os.tmpdir(), "tovren-web-replay-"));
let failed = false;
try {
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, "data") };
  const r = spawnSync(process.execPath, ["--no-experimental-fetch", game, "--headless", "--replay", recording, "--verify"],
                      { env, encoding: "utf8", maxBuffer: 64 << 20 });
  const out = (r.stdout || "") + (r.stderr || "");
  const fail = (why) => { console.error(`${path.basename(recording)}: ${why}\n${out}`); failed = true; };
  if (r.status !== 0) fail(`the web build's replay exited with ${r.status === null ? r.signal : r.status}`);
  else if (!out.includes(", as recorded")) fail("the replay did not say it went as recorded");
  if (!failed && summaryFile) {
    const summary = {};
    for (const line of fs.readFileSync(summaryFile, "utf8").split("\n")) {
      const colon = line.indexOf(": ");
      if (!line.startsWith("#") && colon > 0) summary[line.slice(0, colon)] = line.slice(colon + 2);
    }
    const hash = (out.match(/state hash ([0-9a-f]{16})/) || [])[1];
    if (hash !== summary["final hash"]) fail(`ended with state hash ${hash}, the summary says ${summary["final hash"]}`);
    else if (!out.includes(`replayed ${summary["frames"]} frames`)) fail(`did not replay the summary's ${summary["frames"]} frames`);
  }
  if (!failed) console.log(`${path.basename(recording)}: replays in the web build as recorded`);
} finally {
  fs.rmSync(home, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);

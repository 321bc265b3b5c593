// The web build in headless Chromium at a landscape phone's viewport (915x412, touch), played with
// real touches as a player would: answer the tracking question, watch the +100 video, SELECT, drive
// level 1 holding GO and steering with a second finger to the drop-off, pause and resume on the way;
// then reload the page and find the coins, the consent answer and the unlocked level kept. Pictures
// of the menu, the drive and the finish go to build/web/test-shots/ and are checked to be drawn.
// Before the reload the run is saved with the page's "save a recording", as a player would for a bug
// report; the download lands in build/web/test-shots/browser-run.rec, which tools/web/test.sh then
// replays in the desktop build with --replay --verify.
// Usage: node browser_test.js [build/web]   (NODE_PATH must reach puppeteer-core)
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, launch, openGame, sleep, decodePng, drawnness, findColour } = require("./browser.js");

const root = path.resolve(process.argv[2] || "build/web");
const shots = path.join(root, "test-shots");
fs.mkdirSync(shots, { recursive: true });
let passed = 0, failed = 0;
const log = (t) => console.log("# " + t);
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok" : "not ok"} ${passed + failed} - ${name}${detail ? " (" + detail + ")" : ""}`);
  return ok;
}
function checkDrawn(name, img, minColours) {
  const d = drawnness(img);
  return check(`${name} is drawn`, d.lit > 0.5 && d.colours >= minColours, `${(d.lit * 100).toFixed(0)} % lit, ${d.colours} colours`);
}
/// An advert on the screen (pausing and finishing may bring one) is watched to its end and closed
/// with a tap on its close button, as a player would; true when there was one.
async function closeAdvert(game, name) {
  const ads = await game.auto({ cmd: "ads" });
  if (ads.onScreen === null) return false;
  await sleep(6000);  // the countdown
  const img = await game.picture(path.join(shots, name));
  const close = findColour(img, [64, 115, 217], 24, { x: Math.floor(img.width * 0.7), y: 0, w: Math.floor(img.width * 0.3), h: Math.floor(img.height * 0.3) });
  if (!close) throw new Error(`an advert is on the screen with no close button to tap (${name})`);
  await game.down(5, close.x + close.w / 2, close.y + close.h / 2);
  await sleep(150);
  await game.up(5);
  await game.until({ cmd: "ads" }, (r) => r.onScreen === null, 10000, "the advert to close");
  return true;
}
const setting = async (game, key) => (await game.auto({ cmd: "settings", key })).value;

async function drive(game) {
  const L = "/LevelUI/Controls/TouchControls/";
  const info = await game.auto({ cmd: "levelInfo" });
  const route = await game.auto({ cmd: "get", path: `/Level/RoadBlock${info.entry}`, component: "LevelRoute", field: "waypoints" });
  const wp = typeof route.value === "string" ? JSON.parse(route.value) : route.value;
  const go = await game.centre(L + "throttleBtn"), left = await game.centre(L + "leftBtn"), right = await game.centre(L + "rightBtn");
  await game.down(1, go.x, go.y);  // the first finger holds GO all the way
  let steering = 0, idx = 0, paused = false, turnedRight = null;
  const steer = async (s) => {
    if (s === steering) return;
    if (steering) await game.up(2);
    if (s) { const b = s > 0 ? right : left; await game.down(2, b.x, b.y); }
    steering = s;
  };
  const end = Date.now() + 240000;
  let lastLog = 0;
  while (Date.now() < end) {
    const li = await game.auto({ cmd: "levelInfo" });
    if (li.finished) {
      log(`the drive ends at ${li.truck.position.map((v) => v.toFixed(1))} after ${li.clock.toFixed(1)} s, ${li.crates} crates on the bed`);
      break;
    }
    if (Date.now() - lastLog > 5000) {
      lastLog = Date.now();
      log(`driving: at ${li.truck.position.map((v) => v.toFixed(1))}, ${li.truck.speed.toFixed(1)} m/s, ${li.crates} crates, clock ${li.clock.toFixed(1)} s`);
    }
    const p = li.truck.position, f = li.truck.forward;
    if (process.env.TOVREN_DRIVE_LOG) log(`t ${li.clock.toFixed(2)} p ${p.map((v) => v.toFixed(2))} f ${f.map((v) => v.toFixed(2))} v ${li.truck.speed.toFixed(2)} c ${li.crates}`);
    if (!paused && li.clock > 6) {
      // Pause and resume on the way: the game stops while the panel is up.
      await steer(0);
      await game.up(1);
      await game.tap("/LevelUI/Controls/pauseBtn");
      const t = await game.until({ cmd: "find", path: "/LevelUI/Panels/PausePanel" }, (r) => r.activeInHierarchy, 10000, "the pause panel");
      const before = await game.auto({ cmd: "levelInfo" });
      await sleep(1000);
      const during = await game.auto({ cmd: "levelInfo" });
      const img = await game.picture(path.join(shots, "paused.png"));
      checkDrawn("the paused level", img, 20);
      check("pausing stops the game", t.activeInHierarchy && during.clock === before.clock &&
            JSON.stringify(during.truck.position) === JSON.stringify(before.truck.position), `clock ${before.clock} then ${during.clock}`);
      await sleep(500);
      if (await closeAdvert(game, "pause-advert.png")) log("pausing brought an advert; watched and closed");
      await game.tap("/LevelUI/Panels/PausePanel/Card/ResumeBtn");
      await game.until({ cmd: "find", path: "/LevelUI/Panels/PausePanel" }, (r) => !r.activeInHierarchy, 10000, "the pause panel to close");
      const after = await game.until({ cmd: "levelInfo" }, (r) => r.clock > during.clock, 10000, "the clock to run again");
      check("resuming runs the game again", after.clock > during.clock);
      paused = true;
      await game.down(1, go.x, go.y);
      continue;
    }
    if (turnedRight === null && li.truck.speed > 3) {
      // A deliberate turn with the second finger while the first holds GO: the truck must turn right.
      const h0 = Math.atan2(f[0], f[2]);
      await steer(1);
      await sleep(300);
      const l2 = await game.auto({ cmd: "levelInfo" });
      await steer(0);
      const h1 = Math.atan2(l2.truck.forward[0], l2.truck.forward[2]);
      turnedRight = { before: h0, after: h1, throttle: l2.truck.speed > li.truck.speed - 0.5 };
      continue;
    }
    // Follow the route: aim a few waypoints ahead of the nearest one, tap the side it lies on.
    let best = idx, bestD = Infinity;
    for (let i = idx; i < Math.min(idx + 40, wp.length); i++) {
      const d = (wp[i][0] - p[0]) ** 2 + (wp[i][2] - p[2]) ** 2;
      if (d < bestD) { bestD = d; best = i; }
    }
    idx = best;
    const t = wp[Math.min(best + 4, wp.length - 1)], dx = t[0] - p[0], dz = t[2] - p[2];
    const ang = Math.atan2(f[2] * dx - f[0] * dz, f[0] * dx + f[2] * dz);
    // A tap on the side the route lies, as long as the error is large: the buttons steer at full lock.
    if (li.truck.speed > 7) await game.up(1); else await game.down(1, go.x, go.y);
    if (Math.abs(ang) > 0.03) {
      await steer(ang > 0 ? 1 : -1);
      await sleep(Math.min(250, Math.max(40, Math.abs(ang) * 400)));
      await steer(0);
    }
    await sleep(60);
  }
  await steer(0);
  await game.up(1);
  return turnedRight;
}

/// Taps the page's "save a recording" with a finger and waits for the browser's download of it;
/// the file is kept as test-shots/browser-run.rec.
async function saveRecording(game, browser) {
  const kept = path.join(shots, "browser-run.rec");
  fs.rmSync(kept, { force: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "tovren-download-"));
  try {
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    const box = await game.page.evaluate(() => {
      const b = document.getElementById("save-recording");
      const r = b.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, text: b.textContent, shown: getComputedStyle(b).display !== "none" };
    });
    check('the page offers "save a recording"', box.shown && box.text === "save a recording", JSON.stringify(box));
    await game.down(7, box.x, box.y);
    await sleep(100);
    await game.up(7);
    let file = null;
    for (const end = Date.now() + 20000; Date.now() < end && !file; await sleep(200))
      file = fs.readdirSync(downloads).find((f) => f.endsWith(".rec"));
    const bytes = file ? fs.readFileSync(path.join(downloads, file)) : Buffer.alloc(0);
    if (file) fs.writeFileSync(kept, bytes);
    const after = await game.page.evaluate(() => document.getElementById("save-recording").textContent);
    check('"save a recording" downloads the run as a recording', bytes.length > 1000 &&
          bytes.subarray(0, 8).toString() === "TOVRNREC" && after === "recording saved",
          `${file || "no download"}, ${bytes.length} bytes, the button now says "${after}"`);
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

(async () => {
  const server = await serve(root);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  try {
    const game = await openGame(browser, url, log);
    const first = await game.load();
    check("the menu's first frame comes within 5 s of loading the page", first.firstFrameMs < 5000, `${Math.round(first.firstFrameMs)} ms`);
    await sleep(1500);  // the question comes up half a second in
    let img = await game.picture(path.join(shots, "menu-consent.png"));
    checkDrawn("the menu", img, 20);
    // The tracking question: a dark card with two blue answers, Allow on the right.
    const allow = findColour(img, [64, 115, 217], 24, { x: Math.floor(img.width / 2), y: 0, w: Math.floor(img.width / 2), h: img.height });
    check("the tracking question is on the screen", allow !== null && (await game.auto({ cmd: "ads" })).consent.waiting);
    if (!allow) throw new Error("no Allow button to tap");
    await game.down(5, allow.x + allow.w / 2, allow.y + allow.h / 2);
    await sleep(150);
    await game.up(5);
    const consent = await game.until({ cmd: "ads" }, (r) => !r.consent.waiting, 10000, "the consent answer");
    check("a tap on Allow answers the tracking question", consent.consent.answer === "3", consent.consent.answer);

    // A fresh store holds no coins yet: the game then counts the 20 every player starts with.
    const coins0 = (await setting(game, "total_coin")) ?? 20;
    await game.until({ cmd: "ads" }, (r) => r.loaded.some((l) => l.kind === "rewardedVideo" || l.kind === "rewarded"), 20000, "a rewarded advert to load");
    await game.tap("/MenuCanvas/Showroom/VideoBtn");
    const shown = await game.until({ cmd: "ads" }, (r) => r.onScreen !== null, 10000, "the video");
    await sleep(1000);
    img = await game.picture(path.join(shots, "video.png"));
    checkDrawn("the video advert", img, 4);
    // In a window the viewer watches to the end of the countdown and then closes the advert.
    check("the video is watched and closed by a tap", await closeAdvert(game, "video-end.png"));
    const coins1 = await game.until({ cmd: "settings", key: "total_coin" }, (r) => r.value === coins0 + 100, 10000, "the reward");
    check("watching the video gives 100 coins", coins1.value === coins0 + 100 && !!shown, `${coins0} -> ${coins1.value}`);

    await game.tap("/MenuCanvas/Showroom/SelectBtn");
    await game.until({ cmd: "find", path: "/MenuCanvas/LevelPanel" }, (r) => r.activeInHierarchy, 10000, "the level pages");
    await sleep(500);
    img = await game.picture(path.join(shots, "levels.png"));
    checkDrawn("the level pages", img, 8);
    await game.tap("/MenuCanvas/LevelPanel/Card/Levels/Level1");
    await game.until({ cmd: "scene" }, (r) => r.name === "level_builder_1", 30000, "level 1 to load");
    await game.until({ cmd: "find", path: "/LevelUI/Controls/TouchControls/throttleBtn" }, (r) => r.activeInHierarchy, 20000, "the touch controls");
    await sleep(500);
    img = await game.picture(path.join(shots, "level.png"));
    checkDrawn("level 1", img, 20);
    // The game's own screen capture reads the WebGL2 frame back (as RGBA: WebGL2 refuses RGB).
    const shot = await game.auto({ cmd: "screenshot", file: "/tmp/level-capture.png" });
    const bytes = Buffer.from(await game.page.evaluate(() => Array.from(FS.readFile("/tmp/level-capture.png"))));
    fs.writeFileSync(path.join(shots, "level-capture.png"), bytes);
    const capture = decodePng(bytes);
    check("the game's screenshot command captures the drawn frame", capture.width === shot.width &&
          capture.height === shot.height && drawnness(capture).lit > 0.5 && drawnness(capture).colours >= 20,
          `${shot.width}x${shot.height}, ${(drawnness(capture).lit * 100).toFixed(0)} % lit`);
    await game.auto({ cmd: "events" });  // from here on, only what the drive brings
    const turn = await drive(game);
    check("a second finger steers while the first holds GO", turn && turn.after > turn.before + 0.02 && turn.throttle,
          turn ? `heading ${turn.before.toFixed(3)} -> ${turn.after.toFixed(3)}` : "no turn made");
    const events = (await game.auto({ cmd: "events" })).events;
    check("level 1 is driven to the drop-off", events.some((e) => e.kind === "levelComplete"), events.map((e) => e.kind).join(","));
    const done = await game.until({ cmd: "find", path: "/LevelUI/Panels/LevelCompletePanel" }, (r) => r.activeInHierarchy, 20000, "the level-complete panel");
    await sleep(800);
    if (await closeAdvert(game, "complete-advert.png")) log("finishing brought an advert; watched and closed");
    img = await game.picture(path.join(shots, "complete.png"));
    checkDrawn("the level-complete panel", img, 10);
    check("the level-complete panel is up", done.activeInHierarchy);
    await saveRecording(game, browser);
    const kept = { coins: await setting(game, "total_coin"), pass: await setting(game, "level_pass") };
    const saveError = await game.page.evaluate(() => window.tovren.saved());
    check("progress reached the browser's storage", saveError === null, String(saveError));

    // A new page load: the store comes back from IndexedDB before the game opens it.
    await game.load();
    await sleep(1500);
    const again = await game.auto({ cmd: "ads" });
    const coins2 = await setting(game, "total_coin"), pass2 = await setting(game, "level_pass");
    check("after a reload the coins are kept", coins2 === kept.coins && coins2 >= coins0 + 100, `${coins2}`);
    check("after a reload the unlocked level is kept", pass2 === kept.pass && pass2 >= 1, `level_pass ${pass2}`);
    check("after a reload the consent answer is kept (no question)", !again.consent.waiting && again.consent.answer === "3",
          JSON.stringify(again.consent));
    img = await game.picture(path.join(shots, "menu-again.png"));
    checkDrawn("the menu after the reload", img, 20);
    check("no tracking question after the reload", findColour(img, [64, 115, 217], 24,
          { x: Math.floor(img.width / 2), y: 0, w: Math.floor(img.width / 2), h: img.height }) === null);
  } catch (e) {
    check("the browser test ran to its end", false, e.stack || String(e));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();

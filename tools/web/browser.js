// Shared by the web build's browser test and benchmark: a static server for build/web/, headless
// Chromium at a landscape phone's viewport, the game's automation commands, real touches over the
// DevTools protocol, and pictures decoded for checking.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };

const PAGE_FILES = new Set(["index.html", "tovren.js", "tovren.wasm", "tovren.data"]);

/// Serves the page and the files it loads from `root` (nothing else of the build tree) on a free
/// loopback port.
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(root, name);
    if (!PAGE_FILES.has(name) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream", "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const f = path.join(dir, name);
      if (fs.existsSync(f)) return f;
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium, or set CHROMIUM)");
}

/// Headless Chromium with software WebGL2 and a fresh profile; the sandbox is off only for root.
async function launch() {
  const args = ["--headless", "--disable-gpu", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tovren-chromium-"));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile,
    protocolTimeout: 120000 });
  browser.on("disconnected", () => {
    try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }); } catch (e) { /* left in tmp */ }
  });
  return browser;
}

const PHONE = { width: 915, height: 412, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 1 };

/// A page of the game with helpers: `auto` (one automation command; throws on ok:false), `touch`
/// (real fingers through the DevTools protocol), `centre` (where a UI object is, in CSS pixels).
async function openGame(browser, url, log) {
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error" || /tovren/.test(m.text())) log("page: " + m.text()); });
  page.on("pageerror", (e) => log("page error: " + e.message));
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  const fingers = new Map();  // id -> {x, y}
  const point = (id) => ({ x: Math.round(fingers.get(id).x), y: Math.round(fingers.get(id).y), id, radiusX: 4, radiusY: 4, force: 1 });
  const game = {
    page,
    async load() {
      const t0 = Date.now();
      await page.goto(url, { waitUntil: "load" });
      await page.waitForFunction(() => window.tovren && window.tovren.firstFrameMs() !== null, { timeout: 60000 });
      return { firstFrameMs: await page.evaluate(() => window.tovren.firstFrameMs()), wallMs: Date.now() - t0 };
    },
    async auto(request) {
      const reply = await page.evaluate((r) => window.tovren.automation(r), request);
      if (!reply.ok) throw new Error(`automation ${JSON.stringify(request)}: ${reply.error}`);
      return reply;
    },
    /// Finger `id` down at (x, y) CSS pixels, moved, lifted. Each event names only the finger it is
    /// about (as the protocol's own touchscreen does); Chromium keeps the others down.
    async down(id, x, y) {
      if (fingers.has(id)) return game.move(id, x, y);
      fingers.set(id, { x, y });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point(id)] });
    },
    async move(id, x, y) {
      fingers.set(id, { x, y });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [point(id)] });
    },
    async up(id) {
      if (!fingers.has(id)) return;
      const p = point(id);
      fingers.delete(id);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [p] });
    },
    /// The middle of a UI object, in CSS pixels (the game's rects are in drawing-buffer pixels).
    async centre(objectPath) {
      const f = await game.auto({ cmd: "find", path: objectPath });
      if (!f.exists || !f.activeInHierarchy || !f.rect) throw new Error(`${objectPath} is not shown (${JSON.stringify(f)})`);
      const ratio = await page.evaluate(() => { const c = document.getElementById("canvas"); return c.width / c.clientWidth; });
      const [x, y, w, h] = f.rect;
      return { x: (x + w / 2) / ratio, y: (y + h / 2) / ratio };
    },
    async tap(objectPath) {
      const c = await game.centre(objectPath);
      await game.down(90, c.x, c.y);
      await sleep(150);
      await game.up(90);
    },
    /// Polls `test` (given a fresh reply of `request`) every 100 ms until it holds; throws after `ms`.
    async until(request, test, ms, what) {
      const end = Date.now() + ms;
      let last;
      while (Date.now() < end) {
        last = await game.auto(request);
        if (test(last)) return last;
        await sleep(100);
      }
      throw new Error(`timed out after ${ms / 1000} s waiting for ${what}; last reply ${JSON.stringify(last).slice(0, 400)}`);
    },
    async picture(file) {
      await page.screenshot({ path: file });
      return decodePng(fs.readFileSync(file));
    },
  };
  return game;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// An 8-bit RGB or RGBA, non-interlaced PNG (what Chromium's screenshots are) as {width, height, rgb}.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString("ascii", pos + 4, pos + 8), body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (type !== 2 && type !== 6)) throw new Error("unexpected PNG layout");
    } else if (kind === "IDAT") idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp, raw = zlib.inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 3), row = Buffer.alloc(stride), prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x++) for (let k = 0; k < 3; k++) out[(y * width + x) * 3 + k] = row[x * bpp + k];
    row.copy(prev);
  }
  return { width, height, rgb: out };
}

/// How much of the picture is drawn: the share of pixels that are not near black, and how many
/// distinct coarse colours it holds.
function drawnness(img) {
  let lit = 0;
  const colours = new Set();
  for (let i = 0; i < img.width * img.height; i++) {
    const r = img.rgb[3 * i], g = img.rgb[3 * i + 1], b = img.rgb[3 * i + 2];
    if (r + g + b > 60) lit++;
    colours.add((r >> 5) << 6 | (g >> 5) << 3 | (b >> 5));
  }
  return { lit: lit / (img.width * img.height), colours: colours.size };
}

/// The bounding box of pixels near `rgb` (each channel within `tol`) inside the region, or null.
function findColour(img, rgb, tol, region = { x: 0, y: 0, w: img.width, h: img.height }) {
  let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1, n = 0;
  for (let y = region.y; y < region.y + region.h; y++)
    for (let x = region.x; x < region.x + region.w; x++) {
      const i = 3 * (y * img.width + x);
      if (Math.abs(img.rgb[i] - rgb[0]) <= tol && Math.abs(img.rgb[i + 1] - rgb[1]) <= tol && Math.abs(img.rgb[i + 2] - rgb[2]) <= tol) {
        n++; x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
  return n < 50 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1, count: n };
}

module.exports = { serve, launch, openGame, sleep, decodePng, drawnness, findColour, PHONE };

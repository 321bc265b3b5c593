// The menu's first frame in headless Chromium at the phone viewport, measured from the start of the
// page's navigation (the page's own clock), over a few loads in fresh browsers. Prints one line per
// load and the range. Usage: node bench_page.js [build/web] [loads]
"use strict";
const path = require("path");
const { serve, launch, openGame } = require("./browser.js");

(async () => {
  const root = path.resolve(process.argv[2] || "build/web");
  const loads = Number(process.argv[3] || 3);
  const server = await serve(root);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const times = [];
  for (let i = 0; i < loads; i++) {
    const browser = await launch();
    try {
      const game = await openGame(browser, url, () => {});
      const t = await game.load();
      times.push(t.firstFrameMs);
      console.log(`load ${i + 1}: first frame of the menu ${Math.round(t.firstFrameMs)} ms after navigation`);
    } finally {
      await browser.close();
    }
  }
  server.close();
  console.log(`first_frame_ms ${Math.round(Math.min(...times))} ${Math.round(Math.max(...times))}`);
})().catch((e) => { console.error(e); process.exit(1); });

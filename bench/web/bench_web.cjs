// Figures of the browser build in headless Chromium (bench/README.md, "Browser"):
//   node bench_web.cjs --url http://127.0.0.1:PORT/ [--seconds 60]
// 1. the same headless battle as `tank-battle --headless --scene Battle_Plains --seconds S
//    --seed 1` natively: wall time of the run in the page;
// 2. time from opening the page to the menu;
// 3. frame time of Battle_Town drawn at a phone's viewport (844 x 390, device pixel ratio 3);
// 4. the longest main-thread stall while Plains and Town load on a first visit (navigation mesh
//    built in the page): the longest task the page reports (PerformanceObserver "longtask") and
//    the longest gap between animation frames, from the tap on the mission until its controls
//    show. `--only 4` measures this one alone; `--repeat N` loads each N times.
'use strict';
const puppeteer = require('puppeteer-core');
const args = process.argv.slice(2);
const option = (n, d) => (args.indexOf(n) >= 0 ? args[args.indexOf(n) + 1] : d);
const url = option('--url', 'http://127.0.0.1:8080/');
const seconds = Number(option('--seconds', '60'));
const only = option('--only', null);
const repeat = Number(option('--repeat', '1'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: flags, protocolTimeout: 900000 });
  const viewport = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

  let page;
  if (only === '4') return loadingStalls(browser, viewport, repeat).then(() => browser.close());
  page = await browser.newPage();
  const headless = ['--headless', '--scene', 'Battle_Plains', '--seconds', String(seconds), '--seed', '1'].map((a) => 'arg=' + encodeURIComponent(a)).join('&');
  await page.goto(url + 'index.html?' + headless);
  await page.waitForFunction(() => tankBattle.started, { timeout: 120000 });
  const t0 = Date.now();
  await page.waitForFunction(() => tankBattle.exitCode !== null, { timeout: 900000, polling: 200 });
  console.log(`headless Battle_Plains, ${seconds} s of game time: ${((Date.now() - t0) / 1000).toFixed(1)} s in the browser`);
  await page.close();

  page = await browser.newPage();
  await page.setViewport(viewport);
  let opened = Date.now();
  await page.goto(url + 'index.html');
  await page.waitForFunction(() => tankBattle.locateWidget('Menu_Canvas/Missions_Panel/Button_Battle_Plains'), { timeout: 120000, polling: 50 });
  console.log(`page opened to menu: ${((Date.now() - opened) / 1000).toFixed(2)} s`);
  await page.close();

  page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url + 'index.html?trace=1&arg=--scene&arg=Battle_Town');
  await page.waitForFunction(() => tankBattle.trace().some((r) => r.tanks && r.tanks.length), { timeout: 300000, polling: 500 });
  await sleep(5000);
  const a = await page.evaluate(() => tankBattle.trace().filter((r) => r.type === 'frame').pop());
  await sleep(20000);
  const b = await page.evaluate(() => tankBattle.trace().filter((r) => r.type === 'frame').pop());
  const ms = ((b.realtime - a.realtime) / (b.frame - a.frame)) * 1000;
  console.log(`Battle_Town at 844 x 390, DPR 3 (2532 x 1170 pixels): ${ms.toFixed(0)} ms a frame (${(1000 / ms).toFixed(1)} fps) over ${b.frame - a.frame} frames`);
  await page.close();
  await loadingStalls(browser, viewport, repeat);
  await browser.close();
})();

async function loadingStalls(browser, viewport, times) {
  // Drawn at device pixel ratio 1: the software rasterizer's full-screen frames at ratio 3 are
  // themselves long tasks, which would hide the load's own.
  const view = { ...viewport, deviceScaleFactor: 1 };
  for (let k = 0; k < times; k++) {
    // A fresh profile each time: nothing cached, so the mesh is built.
    const context = await browser.createBrowserContext();
    for (const mission of ['Plains', 'Town']) {
      const button = 'Menu_Canvas/Missions_Panel/Button_Battle_' + mission;
      const page = await context.newPage();
      await page.setViewport(view);
      // When the program logs that the scene has loaded (the load's end), on the page's clock.
      await page.evaluateOnNewDocument(() => {
        window.stalls = { tasks: [], frames: [], loaded: [] };
        for (const k of ['log', 'info', 'warn', 'error']) {
          const f = console[k];
          console[k] = (...a) => { if (/scene \S+ loaded/.test(String(a[0]))) stalls.loaded.push(performance.now()); f.apply(console, a); };
        }
      });
      await page.goto(url + 'index.html');
      await page.waitForFunction((b) => tankBattle.locateWidget(b), { timeout: 120000, polling: 100 }, button);
      // The advert and the cards over the menu at a first start, put away.
      for (const close of ['Advert_Close', 'Button_Hint_Close', 'Menu_Canvas/Daily_Window/Frame/Button_Close']) {
        await sleep(1500);
        const at = await page.evaluate((n) => tankBattle.locateWidget(n), close);
        if (at) await page.touchscreen.tap(at.x, at.y);
      }
      await sleep(1000);
      const start = await page.evaluate(() => {
        new PerformanceObserver((l) => l.getEntries().forEach((e) => stalls.tasks.push([e.startTime, e.duration]))).observe({ entryTypes: ['longtask'] });
        const tick = (t) => { stalls.frames.push(t); requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        stalls.loaded = [];
        return performance.now();
      });
      const at = await page.evaluate((b) => tankBattle.locateWidget(b), button);
      await page.touchscreen.tap(at.x, at.y);
      await page.waitForFunction(() => stalls.loaded.length && tankBattle.locateWidget('Button_Forward'), { timeout: 300000, polling: 100 });
      await sleep(2000);
      const r = await page.evaluate((t0) => {
        const t1 = stalls.loaded[0];
        const within = (from, to) => Math.max(0, ...stalls.tasks.filter(([s, d]) => s + d > from && s < to).map(([, d]) => d));
        const f = stalls.frames.filter((t) => t >= t0 && t <= t1);
        let gap = 0;
        for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]);
        return { seconds: (t1 - t0) / 1000, task: within(t0, t1), after: within(t1, t1 + 2000), gap };
      }, start);
      console.log(`loading ${mission} (first visit, DPR 1): ${r.seconds.toFixed(1)} s from the tap to the loaded scene, longest task ${r.task.toFixed(0)} ms, ` +
                  `longest gap between frames ${r.gap.toFixed(0)} ms; longest task in the 2 s after ${r.after.toFixed(0)} ms`);
      await page.close();
    }
    await context.close();
  }
}

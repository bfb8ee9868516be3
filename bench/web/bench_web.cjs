// Figures of the browser build in headless Chromium (bench/README.md, "Browser"):
//   node bench_web.cjs --url http://127.0.0.1:PORT/ [--seconds 60]
// 1. the same headless battle as `tank-battle --headless --scene Battle_Plains --seconds S
//    --seed 1` natively: wall time of the run in the page;
// 2. time from opening the page to the menu;
// 3. frame time of Battle_Town drawn at a phone's viewport (844 x 390, device pixel ratio 3).
'use strict';
const puppeteer = require('puppeteer-core');
const args = process.argv.slice(2);
const option = (n, d) => (args.indexOf(n) >= 0 ? args[args.indexOf(n) + 1] : d);
const url = option('--url', 'http://127.0.0.1:8080/');
const seconds = Number(option('--seconds', '60'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: flags, protocolTimeout: 900000 });
  const viewport = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

  let page = await browser.newPage();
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
  await browser.close();
})();

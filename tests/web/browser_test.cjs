// The browser build played in real Chromium at a phone's viewport (844 x 390 CSS pixels, device
// pixel ratio 3, touch): the page loads and draws the menu, a finger starts the Plains battle and
// drives the tank, two fingers drive and turn the camera at once, and the wallet and a bought
// skin survive a reload of the page.
//
//   node browser_test.cjs --url http://127.0.0.1:PORT/ [--out DIR]
// Writes screenshots to DIR. Prints one line per check and "N passed, N failed".
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const baseUrl = option('--url', 'http://127.0.0.1:8080/');
const outDir = option('--out', path.join(os.tmpdir(), 'tank-battle-web-test'));
const chromium = option('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');
fs.mkdirSync(outDir, { recursive: true });

const VIEWPORT = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' (' + detail + ')' : ''}`);
  return ok;
}

async function waitFor(page, fn, arg, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    const state = await page.evaluate(() => window.tankBattle && { aborted: tankBattle.aborted, exit: tankBattle.exitCode });
    if (state && (state.aborted || state.exit !== null)) throw new Error(`${what}: the game stopped (${JSON.stringify(state)})`);
    if (Date.now() > end) throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
    await sleep(100);
  }
}

const locate = (page, name) => page.evaluate((n) => tankBattle.locateWidget(n), name);
async function waitForWidget(page, name, timeoutMs = 60000) {
  return waitFor(page, (n) => tankBattle.locateWidget(n), name, timeoutMs, `widget ${name}`);
}
// A finger's tap, by the DevTools protocol's touch events (what a phone's touch screen sends),
// held about as long as a finger rests on the glass.
async function tap(page, name) {
  const at = await waitForWidget(page, name, 20000);
  await page.touchscreen.touchStart(at.x, at.y);
  await sleep(120);
  await page.touchscreen.touchEnd();
  await sleep(350);
  return at;
}
// How far the player's tank went between two trace frames, record by record; a jump of more
// than 5 m between neighbouring records is a respawn, not driving.
const travelled = (page, fromFrame, toFrame) => page.evaluate((a, b) => {
  let total = 0, last = null;
  for (const r of tankBattle.trace()) {
    if (r.type !== 'frame' || r.frame < a || r.frame > b) continue;
    const p = (r.tanks || []).find((t) => t.isPlayer);
    if (!p) continue;
    if (last) {
      const d = Math.hypot(p.position[0] - last[0], p.position[1] - last[1], p.position[2] - last[2]);
      if (d < 5) total += d;
    }
    last = p.position;
  }
  return total;
}, fromFrame, toFrame);
const lastFrame = (page) => page.evaluate(() => {
  const frames = tankBattle.trace().filter((r) => r.type === 'frame' || r.tanks);
  return frames.length ? frames[frames.length - 1] : null;
});
const cameraYaw = (page) => page.evaluate(() => tankBattle.cameraEuler() && tankBattle.cameraEuler()[1]);
const angleBetween = (a, b) => Math.abs(((b - a + 540) % 360) - 180);

// Statistics of a screenshot, decoded by the page's own canvas: how many distinct colours, and
// how far the patch around each point differs from the picture's border colour.
async function pictureStats(page, png, points) {
  return page.evaluate(async (b64, pts) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
    const scale = c.width / window.innerWidth;
    const patch = (x, y, r) => {
      let s = [0, 0, 0], n = 0;
      for (let py = Math.max(0, y - r); py <= Math.min(c.height - 1, y + r); py++)
        for (let px = Math.max(0, x - r); px <= Math.min(c.width - 1, x + r); px++) {
          const i = (py * c.width + px) * 4;
          s[0] += d[i]; s[1] += d[i + 1]; s[2] += d[i + 2]; n++;
        }
      return s.map((v) => v / n);
    };
    const corner = patch(2, 2, 2);
    const diffs = pts.map((p) => {
      const m = patch(Math.round(p.x * scale), Math.round(p.y * scale), 6);
      return Math.abs(m[0] - corner[0]) + Math.abs(m[1] - corner[1]) + Math.abs(m[2] - corner[2]);
    });
    return { width: c.width, height: c.height, colours: colours.size, diffs };
  }, png.toString('base64'), points);
}

async function openPage(browser, query) {
  const page = await browser.newPage();
  await page.setViewport(VIEWPORT);
  page.on('console', (m) => { if (process.env.TB_WEB_TEST_VERBOSE) console.log('  page: ' + m.text()); });
  page.on('pageerror', (e) => console.log('  page error: ' + e.message));
  const started = Date.now();
  await page.goto(baseUrl + 'index.html' + query, { waitUntil: 'load' });
  return { page, started };
}

// The advert shown over the menu at the start, and the first start's controls card, put away by
// touch as a player would.
async function putAwayCards(page) {
  const seen = await waitFor(page, () => !!tankBattle.locateWidget('Advert_Close'), null, 30000, 'the advert').catch(() => false);
  for (let i = 0; seen && i < 10 && await locate(page, 'Advert_Close'); i++) {
    await tap(page, 'Advert_Close').catch(() => {});
    await sleep(500);
  }
  if (await locate(page, 'Button_Hint_Close')) await tap(page, 'Button_Hint_Close');
  // The daily reward calendar opens by itself once a day: today's coins, then close it.
  if (await locate(page, 'Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim')) await tap(page, 'Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim');
  if (await locate(page, 'Menu_Canvas/Daily_Window/Frame/Button_Close')) await tap(page, 'Menu_Canvas/Daily_Window/Frame/Button_Close');
}

const MENU_BUTTONS = ['Menu_Canvas/Missions_Panel/Button_Battle_Training', 'Menu_Canvas/Missions_Panel/Button_Battle_Plains',
                      'Menu_Canvas/Missions_Panel/Button_Battle_Town', 'Menu_Canvas/Coins_Panel/Button_Daily'];

async function menuAndBattle(browser) {
  const { page, started } = await openPage(browser, '?trace=1');
  const plains = await waitForWidget(page, MENU_BUTTONS[1], 120000);
  const menuSeconds = (Date.now() - started) / 1000;
  check('the page loads and the menu comes up', !!plains, `${menuSeconds.toFixed(1)} s to the menu`);
  const dpr = await page.evaluate(() => ({ dpr: devicePixelRatio, w: document.getElementById('canvas').width, h: document.getElementById('canvas').height }));
  check('the canvas has the device pixels', dpr.dpr === 3 && dpr.w === 844 * 3 && dpr.h === 390 * 3, `${dpr.w} x ${dpr.h} at ${dpr.dpr}`);
  await putAwayCards(page);
  await sleep(1000);  // the menu's animations
  const points = [];
  for (const b of MENU_BUTTONS) points.push(await locate(page, b));
  const shot = await page.screenshot({ path: path.join(outDir, 'web_menu.png') });
  const stats = await pictureStats(page, shot, points.filter(Boolean));
  check('the menu is drawn (not blank)', stats.colours >= 20, `${stats.colours} colours in ${stats.width} x ${stats.height}`);
  check('the menu buttons are where the layout puts them',
        points.every(Boolean) && stats.diffs.every((d) => d > 30), `differences from the background ${stats.diffs.map((d) => d.toFixed(0)).join(', ')}`);

  await tap(page, MENU_BUTTONS[1]);
  const inBattle = await waitFor(page, () => {
    const f = tankBattle.trace().filter((r) => r.tanks).pop();
    return f && f.tanks.some((t) => t.isPlayer) && tankBattle.locateWidget('Button_Forward') ? true : false;
  }, null, 180000, 'the Plains battle').catch((e) => { console.log('  ' + e.message); return false; });
  check('a tap on Plains starts the battle', inBattle);
  if (!inBattle) return { page, menuSeconds };
  await sleep(2000);  // the tank settles on its wheels

  const forward = await locate(page, 'Button_Forward');
  const f0 = await lastFrame(page);
  // Held for at least 3 s, and until 4 s have passed on the game's clock (as the desktop's drive
  // test holds it): the software renderer of a headless machine may run far below the game's
  // frame rate, and each frame advances the clock by at most 1/3 s.
  await page.touchscreen.touchStart(forward.x, forward.y);
  const holdEnd = Date.now() + 90000;
  await sleep(3000);
  while (Date.now() < holdEnd) {
    const f = await lastFrame(page);
    if (f && f0 && f.time - f0.time >= 4) break;
    await sleep(200);
  }
  await page.touchscreen.touchEnd();
  await sleep(300);
  const f1 = await lastFrame(page);
  const moved = f0 && f1 ? await travelled(page, f0.frame, f1.frame) : 0;
  const frames = f0 && f1 ? f1.frame - f0.frame : 0, gameSeconds = f0 && f1 ? f1.time - f0.time : 0;
  check('holding forward by touch moves the tank at least 10 m', moved >= 10,
        `${moved.toFixed(1)} m in ${gameSeconds.toFixed(1)} s of game time, ${frames} frames`);
  // The battle as the phone shows it, one image pixel per CSS pixel (docs/screenshots/).
  await page.screenshot({ path: path.join(outDir, 'web_battle.png'), clip: { x: 0, y: 0, width: VIEWPORT.width, height: VIEWPORT.height, scale: 1 / 3 } });

  // Two fingers at once: one holds forward, the other drags across the right half of the screen.
  const cdp = await page.createCDPSession();
  const drive = { x: forward.x, y: forward.y, id: 1 };
  // The camera panel covers the screen; the upper right is free of buttons and of the lock area.
  const look = { x: VIEWPORT.width * 0.7, y: VIEWPORT.height * 0.25, id: 2 };
  const yaw0 = await cameraYaw(page);
  const start = await lastFrame(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [drive] });
  await sleep(200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [drive, look] });
  for (let i = 1; i <= 30; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [drive, { ...look, x: look.x + i * 7 }] });
    await sleep(50);
  }
  await sleep(500);
  const yaw1 = await cameraYaw(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [drive] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(300);
  const end = await lastFrame(page);
  const drove = start && end ? await travelled(page, start.frame, end.frame) : 0;
  const turned = yaw0 !== null && yaw1 !== null ? angleBetween(yaw0, yaw1) : 0;
  check('two fingers drive and turn the camera at once', drove >= 2 && turned >= 10,
        `drove ${drove.toFixed(1)} m, camera turned ${turned.toFixed(0)} degrees`);
  return { page, menuSeconds };
}

async function savesSurviveReload(browser) {
  const { page } = await openPage(browser, '');
  await waitForWidget(page, MENU_BUTTONS[1], 120000);
  await putAwayCards(page);
  // Free coins, then the desert skin of the medium tank.
  await tap(page, 'Menu_Canvas/Coins_Panel/Button_Free_Coins');
  await tap(page, 'Shop_Panel/Shop_Button/Button_Shop');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Tabs/Tab_MediumTank');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Page_MediumTank/Item_Desert/Buy');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Page_MediumTank/Item_Desert/Buy');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Button_Close');
  await page.evaluate(() => tankBattle.flushStorage());
  const skinsBefore = await page.evaluate(() => tankBattle.readDataFile('skinData.txt'));
  const walletBefore = await page.evaluate(() => tankBattle.wallet());
  await page.reload({ waitUntil: 'load' });
  await waitForWidget(page, MENU_BUTTONS[1], 120000);
  const skinsAfter = await page.evaluate(() => tankBattle.readDataFile('skinData.txt'));
  const walletAfter = await page.evaluate(() => tankBattle.wallet());
  const bought = (text) => {
    try {
      return JSON.parse(text).containers.some((c) => c.skins.some((k) => k.skinName === 'Desert' && k.isOpened));
    } catch (e) { return false; }
  };
  check('after a reload the wallet is still there', walletBefore > 0 && walletAfter === walletBefore, `${walletBefore} -> ${walletAfter} coins`);
  check('after a reload the bought skin is still there', !!skinsBefore && skinsAfter === skinsBefore && bought(skinsAfter),
        skinsAfter ? skinsAfter.slice(0, 120) : 'no skin file');
  return page;
}

// The result screen's "Replay last battle" in the browser, where the program cannot start itself
// again: the Plains battle left to the computer's tanks until its result screen comes up, the
// button tapped, the replay played in the same page (its trace records follow the battle's), a tap
// leaves it, and the battle comes back behind its result screen with the same tallies.
async function replayFromResult(browser) {
  const { page } = await openPage(browser, '?trace=40');
  const button = 'Battle_Flow/Result_Canvas/Panel/Button_Replay';
  const lines = (prefix) => page.evaluate((p) => tankBattle.trace().findIndex((r) => r.type === 'log' && r.text.startsWith(p)), prefix);
  const scoreFrom = (from) => page.evaluate((i) => {
    const f = tankBattle.trace().slice(i).filter((r) => r.type === 'frame' && r.scene === 'Battle_Plains').pop();
    return f ? JSON.stringify(f.score) : null;
  }, from);
  try {
    await waitForWidget(page, MENU_BUTTONS[1], 120000);
    await putAwayCards(page);
    await tap(page, MENU_BUTTONS[1]);
    // The result screen comes up a few seconds after the battle's result.
    const result = await waitFor(page, () => tankBattle.trace().some((r) => r.type === 'frame' && r.score && r.score.isFinished),
                                 null, 1200000, 'the result').catch(() => false);
    if (!check('the Plains battle comes to its result screen', result)) return;
    await sleep(6000);
    const left = await scoreFrom(0);
    await tap(page, button);
    const playing = await waitFor(page, () => {
      const t = tankBattle.trace();
      const i = t.findIndex((r) => r.type === 'log' && r.text.startsWith('replay: playing '));
      return i >= 0 && t.slice(i).some((r) => r.type === 'frame') ? i : 0;
    }, null, 300000, 'the replay').catch(() => 0);
    const same = await page.evaluate(() => tankBattle.exitCode === null && !tankBattle.aborted);
    check('Replay last battle plays the battle in the same page', playing > 0 && same);
    await sleep(3000);
    await page.touchscreen.tap(VIEWPORT.width / 2, VIEWPORT.height / 2);
    const back = await waitFor(page, () => tankBattle.trace().some((r) => r.type === 'log' && r.text.startsWith('replay: back in the battle at frame ')),
                               null, 1200000, 'the way back').catch(() => false);
    const backAt = back ? await lines('replay: back in the battle at frame ') : -1;
    await sleep(2000);
    const again = back ? await scoreFrom(backAt) : null;
    check('a tap leaves the replay and the battle comes back behind its result screen with its figures',
          back && !!(await locate(page, button)) && again === left, `left ${left}, back ${again}`);
  } finally {
    await page.close();
  }
}

(async () => {
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required',
                 '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tank-battle-chromium-'));
  const browser = await puppeteer.launch({ executablePath: chromium, args: flags, userDataDir, protocolTimeout: 300000 });
  try {
    const { page, menuSeconds } = await menuAndBattle(browser);
    fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify({ menuSeconds }));
    await page.close();
    await (await savesSurviveReload(browser)).close();
    await replayFromResult(browser);
  } catch (e) {
    check('the browser test ran to its end', false, e.stack);
  } finally {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();

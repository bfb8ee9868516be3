// The browser build played in real Chromium at a phone's viewport (844 x 390 CSS pixels, device
// pixel ratio 3, touch), as a player plays it:
// - group "battle": the page loads and draws the menu, the first touch goes fullscreen, a finger
//   starts the Plains battle and drives the tank, two fingers drive and turn the camera at once,
//   a fast tap fires, the master bus stays under full scale, Escape pauses and leaves
//   fullscreen, a hidden tab holds the game and its sound, and the phone turned upright (asked
//   to turn back) and sideways again redraws at each size with the controls on screen;
// - group "saves": a fast tap opens the shop, and the wallet and a bought skin survive a reload.
//
//   node browser_test.cjs --url http://127.0.0.1:PORT/ [--out DIR] [--group NAME]
// Each group runs in a browser of its own (ctest runs them side by side); the checks of a group
// run in order, sharing one page where they can. Writes screenshots to DIR. Prints one line per
// check and "N passed, N failed".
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
const groupName = option('--group', '');
fs.mkdirSync(outDir, { recursive: true });

const VIEWPORT = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PORTRAIT = { ...VIEWPORT, width: 390, height: 844, isLandscape: false };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' (' + detail + ')' : ''}`);
  return ok;
}

async function waitFor(page, fn, arg, timeoutMs, what, pollMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    const state = await page.evaluate(() => window.tankBattle && { aborted: tankBattle.aborted, exit: tankBattle.exitCode });
    if (state && (state.aborted || state.exit !== null)) throw new Error(`${what}: the game stopped (${JSON.stringify(state)})`);
    if (Date.now() > end) throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
    await sleep(pollMs);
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
  await sleep(250);
  return at;
}
// A tap as fast as the glass reports one: down and up sent back to back, well within one of the
// game's frames.
async function fastTap(page, at) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 7 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
// The trace's frame records (with ?trace=N) from frame `from` on.
const frames = (page, from = 0) => page.evaluate((a) => tankBattle.trace().filter((r) => r.type === 'frame' && r.frame >= a), from);
const lastFrame = (page) => page.evaluate(() => {
  const all = tankBattle.trace().filter((r) => r.type === 'frame');
  return all.length ? all[all.length - 1] : null;
});
// How far the player's tank went between two trace frames, record by record, and the fastest
// it went between two records; a jump of more than 5 m between neighbouring records is a
// respawn, not driving.
const travelled = (page, fromFrame, toFrame) => page.evaluate((a, b) => {
  let total = 0, fastest = 0, last = null;
  for (const r of tankBattle.trace()) {
    if (r.type !== 'frame' || r.frame < a || r.frame > b) continue;
    const p = (r.tanks || []).find((t) => t.isPlayer);
    if (!p) continue;
    if (last) {
      const d = Math.hypot(p.position[0] - last.p[0], p.position[1] - last.p[1], p.position[2] - last.p[2]);
      if (d < 5) {
        total += d;
        if (r.time > last.t) fastest = Math.max(fastest, d / (r.time - last.t));
      }
    }
    last = { p: p.position, t: r.time };
  }
  return { metres: total, fastest };
}, fromFrame, toFrame);
const cameraYaw = (page) => page.evaluate(() => tankBattle.cameraEuler() && tankBattle.cameraEuler()[1]);
const angleBetween = (a, b) => Math.abs(((b - a + 540) % 360) - 180);
const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  return { w: c.width, h: c.height, cssW: innerWidth, cssH: innerHeight, dpr: devicePixelRatio };
});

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

// The menu up and running: its buttons exist while the loading screen still builds the menu's
// navigation mesh, and touches then go nowhere; the page's trace says when the scene is loaded
// and frames run again.
async function waitForMenu(page, timeoutMs = 120000) {
  await waitForWidget(page, MENU_BUTTONS[1], timeoutMs);
  return waitFor(page, () => {
    const records = tankBattle.trace();
    const loaded = records.findIndex((r) => r.type === 'event' && r.event === 'scene_loaded' && r.scene === 'Menu');
    return loaded >= 0 && records.slice(loaded + 1).some((r) => r.type === 'frame');
  }, null, timeoutMs, 'the menu running', 200);
}

// The advert shown over the menu at the start, and the first start's controls card, put away by
// touch as a player would.
async function putAwayCards(page) {
  const seen = await waitFor(page, () => !!tankBattle.locateWidget('Advert_Close'), null, 30000, 'the advert').catch(() => false);
  for (let i = 0; seen && i < 10 && await locate(page, 'Advert_Close'); i++) {
    await tap(page, 'Advert_Close').catch(() => {});
    await sleep(300);
  }
  for (let i = 0; i < 5 && await locate(page, 'Button_Hint_Close'); i++) {
    await tap(page, 'Button_Hint_Close');
    await sleep(500);
  }
  // The daily reward calendar opens by itself once a day: today's coins, then close it.
  if (await locate(page, 'Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim')) await tap(page, 'Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim');
  // Until it is gone: a touch while a card still slides in may miss.
  for (let i = 0; i < 5 && await locate(page, 'Menu_Canvas/Daily_Window/Frame/Button_Close'); i++) {
    await tap(page, 'Menu_Canvas/Daily_Window/Frame/Button_Close');
    await sleep(500);
  }
}

const MENU_BUTTONS = ['Menu_Canvas/Missions_Panel/Button_Battle_Training', 'Menu_Canvas/Missions_Panel/Button_Battle_Plains',
                      'Menu_Canvas/Missions_Panel/Button_Battle_Town', 'Menu_Canvas/Coins_Panel/Button_Daily'];
const BATTLE_CONTROLS = ['Button_Forward', 'Button_Backward', 'Button_Left', 'Button_Right', 'Button_Fire', 'Button_Aim',
                         'Button_Zoom', 'Button_Pause'];

// ---- group "battle": one page from the menu through a Plains battle ----

async function menuComesUp(ctx) {
  const { page, started } = await openPage(ctx.browser, '?trace=1');
  ctx.page = page;
  const plains = await waitForMenu(page);
  ctx.figures.menuSeconds = (Date.now() - started) / 1000;
  check('the page loads and the menu comes up', !!plains, `${ctx.figures.menuSeconds.toFixed(1)} s to the menu`);
  const size = await canvasSize(page);
  check('the canvas has the device pixels', size.dpr === 3 && size.w === 844 * 3 && size.h === 390 * 3, `${size.w} x ${size.h} at ${size.dpr}`);
}

async function firstTouchGoesFullscreen(ctx) {
  const { page } = ctx;
  const before = await page.evaluate(() => !!document.fullscreenElement);
  await putAwayCards(page);
  const inFullscreen = await waitFor(page, () => !!document.fullscreenElement, null, 3000, 'fullscreen').catch(() => false);
  const size = await canvasSize(page);
  check('the first touch goes fullscreen, drawn at the full size', !before && inFullscreen && size.w === size.cssW * 3 && size.h === size.cssH * 3,
        `fullscreen ${before} -> ${inFullscreen}, canvas ${size.w} x ${size.h} for ${size.cssW} x ${size.cssH}`);
}

async function menuIsDrawn(ctx) {
  const { page } = ctx;
  await sleep(800);  // the menu's animations
  const points = [];
  for (const b of MENU_BUTTONS) points.push(await locate(page, b));
  const shot = await page.screenshot({ path: path.join(outDir, 'web_menu.png') });
  const stats = await pictureStats(page, shot, points.filter(Boolean));
  check('the menu is drawn (not blank)', stats.colours >= 20, `${stats.colours} colours in ${stats.width} x ${stats.height}`);
  check('the menu buttons are where the layout puts them',
        points.every(Boolean) && stats.diffs.every((d) => d > 30), `differences from the background ${stats.diffs.map((d) => d.toFixed(0)).join(', ')}`);
}

// The software renderer of a headless machine shades every pixel on the processor, a phone's
// GPU does not: the picture turned down in the menu's display options as a player on a slow
// device would (shadows off, render scale to its least), so the battle runs at a playable rate.
async function pictureTurnedDown(ctx) {
  const { page } = ctx;
  await tap(page, 'Menu_Canvas/Button_Options');
  await tap(page, 'Options_Panel/Window/Tabs/Tab_Display');
  await tap(page, 'Options_Panel/Window/Options_Display/Shadows/Shadows_Off');
  const handle = await waitForWidget(page, 'Options_Panel/Window/Options_Display/Render_Scale/Slider/Handle_Area/Handle', 10000);
  await page.touchscreen.touchStart(handle.x, handle.y);
  for (let i = 1; i <= 4; i++) {
    await page.touchscreen.touchMove(handle.x - i * 100, handle.y);
    await sleep(80);
  }
  await page.touchscreen.touchEnd();
  await sleep(200);
  await tap(page, 'Options_Panel/Window/Button_Close');
}

// A window resized onto a screen of another device pixel ratio redraws at the new pixels. The
// battle below runs at ratio 1: the software renderer shades every pixel on the processor,
// where a phone's GPU would draw ratio 3 at full speed; the last check turns the phone back at
// ratio 3.
async function pixelRatioChanges(ctx) {
  const { page } = ctx;
  await page.setViewport({ ...VIEWPORT, width: 800, deviceScaleFactor: 1 });
  const size = await waitFor(page, () => {
    const c = document.getElementById('canvas');
    return c.width === 800 && c.height === 390 && innerWidth === 800 ? { w: c.width, h: c.height } : null;
  }, null, 10000, 'the canvas at ratio 1').catch(() => null);
  const now = await canvasSize(page);
  check('resized at another device pixel ratio the game draws at the new pixels', !!size,
        `canvas ${now.w} x ${now.h} for ${now.cssW} x ${now.cssH} at ratio ${now.dpr}`);
}

async function plainsBattleStarts(ctx) {
  const { page } = ctx;
  await tap(page, MENU_BUTTONS[1]);
  ctx.inBattle = await waitFor(page, () => {
    const f = tankBattle.trace().filter((r) => r.tanks).pop();
    return f && f.tanks.some((t) => t.isPlayer) && tankBattle.locateWidget('Button_Forward') ? true : false;
  }, null, 180000, 'the Plains battle', 300).catch((e) => { console.log('  ' + e.message); return false; });
  check('a tap on Plains starts the battle', ctx.inBattle);
  if (!ctx.inBattle) return false;
  // The tank settles on its wheels.
  const settled = (await lastFrame(page)).time + 1.5;
  await waitFor(page, (t) => { const f = tankBattle.trace().filter((r) => r.type === 'frame').pop(); return f && f.time >= t; },
                settled, 30000, 'the battle running');
  return true;
}

async function holdingForwardDrives(ctx) {
  const { page } = ctx;
  const forward = await locate(page, 'Button_Forward');
  const f0 = await lastFrame(page);
  // Held for 3 s of real time, as a player holds it.
  await page.touchscreen.touchStart(forward.x, forward.y);
  await sleep(3000);
  await page.touchscreen.touchEnd();
  const f1 = await lastFrame(page);
  const moved = f0 && f1 ? await travelled(page, f0.frame, f1.frame) : { metres: 0, fastest: 0 };
  check('holding forward by touch for 3 s moves the tank at least 10 m', moved.metres >= 10,
        `${moved.metres.toFixed(1)} m in ${(f1.time - f0.time).toFixed(1)} s of game time, ${f1.frame - f0.frame} frames, at most ${moved.fastest.toFixed(1)} m/s`);
  ctx.figures.forwardMetres = moved.metres;
  ctx.figures.topSpeed = moved.fastest;
  // The battle as the phone shows it, one image pixel per CSS pixel (docs/screenshots/).
  await page.screenshot({ path: path.join(outDir, 'web_battle.png') });
}

async function twoFingersDriveAndTurn(ctx) {
  const { page } = ctx;
  // Let the tank roll out first: the drive below starts from a standstill.
  await sleep(1500);
  const forward = await locate(page, 'Button_Forward');
  // One finger holds forward, the other drags across the right half of the screen.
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
  // The camera finger lifts, then the driving one.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [drive] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  const end = await lastFrame(page);
  const drove = start && end ? await travelled(page, start.frame, end.frame) : { metres: 0, fastest: 0 };
  const seconds = start && end ? end.time - start.time : 0;
  const turned = yaw0 !== null && yaw1 !== null ? angleBetween(yaw0, yaw1) : 0;
  // Each touch event reaches the game between two of its frames, so at a software renderer's
  // frame rate the drag's 30 moves take 30 frames or more, many seconds of game time: what the
  // tank covers is judged against the game time the drive really lasted and the tank's top
  // speed (a medium tank tops out near 10 m/s), not against the drag's nominal two seconds.
  const plausible = drove.metres >= 2 && drove.metres <= 14 * seconds + 1 && drove.fastest <= 16;
  check('two fingers drive and turn the camera at once', plausible && turned >= 10,
        `drove ${drove.metres.toFixed(1)} m in ${seconds.toFixed(1)} s of game time (at most ${drove.fastest.toFixed(1)} m/s), camera turned ${turned.toFixed(0)} degrees`);
}

async function fastTapFires(ctx) {
  const { page } = ctx;
  const fire = await locate(page, 'Button_Fire');
  // Loaded: the reload after an earlier shot is over.
  await waitFor(page, () => { const f = tankBattle.trace().filter((r) => r.type === 'frame').pop(); const p = f && f.tanks.find((t) => t.isPlayer); return p && p.isLoaded; },
                null, 20000, 'the gun loaded');
  const from = (await lastFrame(page)).frame;
  await fastTap(page, fire);
  const fired = await waitFor(page, (a) => tankBattle.trace().some((r) => r.type === 'event' && r.event === 'fire' && r.frame > a), from, 5000, 'a shot')
    .catch(() => false);
  check('a fast tap on Fire fires', fired);
}

async function masterBusLimited(ctx) {
  const { page } = ctx;
  // The battle's own sound, with a shot in it.
  const listening = page.evaluate(() => tankBattle.masterBusPeaks(1.5, 0));
  await sleep(300);
  await tap(page, 'Button_Fire').catch(() => {});
  const own = await listening;
  check('the battle is heard through the master bus limiter', own && own.state === 'running' && own.output > 0.001 && own.output <= own.ceiling + 1e-3,
        own ? `peak ${own.input.toFixed(3)} in, ${own.output.toFixed(3)} out, ceiling ${own.ceiling.toFixed(3)}` : 'no limiter on the master bus');
  // A tone four times full scale mixed in at the bus: still nothing reaches full scale.
  const loud = await page.evaluate(() => tankBattle.masterBusPeaks(0.8, 4));
  check('a mix past full scale leaves the master bus below full scale', loud && loud.input > 2 && loud.output <= loud.ceiling + 1e-3 && loud.output > 0.5,
        loud ? `peak ${loud.input.toFixed(2)} in, ${loud.output.toFixed(3)} out` : 'no limiter on the master bus');
}

async function escapePausesAndLeavesFullscreen(ctx) {
  const { page } = ctx;
  const before = await page.evaluate(() => !!document.fullscreenElement);
  await page.keyboard.press('Escape');
  const paused = await waitFor(page, () => { const f = tankBattle.trace().filter((r) => r.type === 'frame').pop(); return f && f.paused; }, null, 5000, 'the pause')
    .catch(() => false);
  const after = await page.evaluate(() => !!document.fullscreenElement);
  check('Escape pauses the battle and leaves fullscreen', before && paused && !after, `fullscreen ${before} -> ${after}, paused ${paused}`);
  const button = await page.evaluate(() => getComputedStyle(document.getElementById('fullscreen')).display !== 'none');
  await page.keyboard.press('Escape');
  const resumed = await waitFor(page, () => { const f = tankBattle.trace().filter((r) => r.type === 'frame').pop(); return f && !f.paused; }, null, 5000, 'the resume')
    .catch(() => false);
  check('Escape again resumes; out of fullscreen a button offers it back', resumed && button);
}

async function hiddenTabHolds(ctx) {
  const { page, browser } = ctx;
  const f0 = await lastFrame(page);
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await waitFor(page, () => document.hidden, null, 3000, 'the tab hidden').catch(() => false);
  await sleep(300);  // the frame under way ends
  const f1 = await lastFrame(page);
  const hiddenFrom = Date.now();
  await sleep(4000);
  const f2 = await lastFrame(page);
  const audioHidden = await page.evaluate(() => tankBattle.audioStates());
  check('a hidden tab holds the game and its sound', hidden && f2.frame === f1.frame && audioHidden.length > 0 && audioHidden.every((s) => s !== 'running'),
        `hidden ${hidden}, ${f2.frame - f1.frame} frames in 4 s hidden, sound ${audioHidden.join(', ')}`);
  await page.bringToFront();
  const away = (Date.now() - hiddenFrom) / 1000;
  await other.close();
  const back = await waitFor(page, (a) => { const f = tankBattle.trace().filter((r) => r.type === 'frame').pop(); return f && f.frame > a + 3 ? f : null; },
                             f2.frame, 20000, 'the game going on').catch(() => null);
  const wall = (Date.now() - hiddenFrom) / 1000;
  const audioBack = await page.evaluate(() => tankBattle.audioStates());
  // The time away is not the game's: its clock falls behind the wall clock by about that much
  // (less the frame under way when the tab went, and the one under way now).
  const lag = back ? wall - (back.realtime - f1.realtime) : 0;
  check('back in view the game and its sound go on, without the time away', !!back && audioBack.every((s) => s === 'running') && lag > away - 2.5,
        `${back ? back.frame - f2.frame : 0} frames after; the game's clock ${lag.toFixed(1)} s behind after ${away.toFixed(1)} s away; sound ${audioBack.join(', ')}; ${(f0 && f1) ? (f1.frame - f0.frame) : 0} frames as the tab went`);
}

async function controlsOnScreen(page, viewport) {
  const off = [];
  for (const name of BATTLE_CONTROLS) {
    const at = await locate(page, name);
    if (!at || at.x < 0 || at.y < 0 || at.x > viewport.width || at.y > viewport.height) off.push(name);
  }
  return off;
}

async function turnedUprightAndBack(ctx) {
  const { page } = ctx;
  for (const [viewport, label] of [[PORTRAIT, 'upright'], [VIEWPORT, 'sideways again']]) {
    await page.setViewport(viewport);
    const size = await waitFor(page, (v) => {
      const c = document.getElementById('canvas');
      return c.width === v.width * 3 && c.height === v.height * 3 ? { w: c.width, h: c.height } : null;
    }, viewport, 10000, 'the canvas resized').catch(() => null);
    // Two frames drawn at the new size.
    const f = await lastFrame(page);
    await waitFor(page, (a) => { const l = tankBattle.trace().filter((r) => r.type === 'frame').pop(); return l && l.frame > a + 2; }, f.frame, 10000, 'frames drawn');
    const hint = await page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display !== 'none');
    if (!viewport.isLandscape) {
      // Upright, where the orientation cannot be locked, the page asks to turn the phone.
      check(`turned ${label} (${viewport.width} x ${viewport.height}) the game follows the new size and asks to turn the phone`,
            !!size && hint, `canvas ${size ? size.w + ' x ' + size.h : 'not resized'}, turn hint ${hint ? 'shown' : 'hidden'}`);
      continue;
    }
    const off = await controlsOnScreen(page, viewport);
    const shot = await page.screenshot({ path: path.join(outDir, 'web_turned_back.png') });
    const stats = await pictureStats(page, shot, []);
    check(`turned ${label} (${viewport.width} x ${viewport.height}) the game redraws at the new size with its controls on screen`,
          !!size && stats.width === viewport.width * 3 && stats.colours >= 20 && off.length === 0 && !hint,
          `canvas ${size ? size.w + ' x ' + size.h : 'not resized'}, ${stats.colours} colours, ${off.length ? 'off screen: ' + off.join(', ') : 'controls on screen'}, turn hint ${hint ? 'shown' : 'hidden'}`);
  }
}

// ---- group "saves": a fresh page, the shop and a reload ----

async function savesSurviveReload(ctx) {
  const { page } = await openPage(ctx.browser, '?trace=20');
  ctx.page = page;
  await waitForMenu(page);
  await putAwayCards(page);
  // Free coins (tapped again while a closing card may still take the touch), then the desert
  // skin of the medium tank; the shop opens on a fast tap.
  const coins = await page.evaluate(() => tankBattle.wallet());
  let paid = false;
  for (let i = 0; i < 3 && !paid; i++) {
    await tap(page, 'Menu_Canvas/Coins_Panel/Button_Free_Coins');
    paid = await waitFor(page, (c) => tankBattle.wallet() > c, coins, 5000, 'the free coins').catch(() => false);
  }
  const earned = await page.evaluate(() => tankBattle.wallet());
  await fastTap(page, await waitForWidget(page, 'Shop_Panel/Shop_Button/Button_Shop'));
  const opened = await waitForWidget(page, 'Shop_Panel/Shop/Canvas/Window/Tabs/Tab_MediumTank', 5000).catch(() => null);
  check('a fast tap opens the shop', !!opened);
  if (!opened) await tap(page, 'Shop_Panel/Shop_Button/Button_Shop');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Tabs/Tab_MediumTank');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Page_MediumTank/Item_Desert/Buy');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Page_MediumTank/Item_Desert/Buy');
  await tap(page, 'Shop_Panel/Shop/Canvas/Window/Button_Close');
  await page.evaluate(() => tankBattle.flushStorage());
  const skinsBefore = await page.evaluate(() => tankBattle.readDataFile('skinData.txt'));
  const walletBefore = await page.evaluate(() => tankBattle.wallet());
  await page.reload({ waitUntil: 'load' });
  await waitForMenu(page);
  const skinsAfter = await page.evaluate(() => tankBattle.readDataFile('skinData.txt'));
  const walletAfter = await page.evaluate(() => tankBattle.wallet());
  const bought = (text) => {
    try {
      return JSON.parse(text).containers.some((c) => c.skins.some((k) => k.skinName === 'Desert' && k.isOpened));
    } catch (e) { return false; }
  };
  // The skin may cost all the free coins: what counts is that the wallet moved and was kept.
  check('after a reload the wallet is still there', paid && walletAfter === walletBefore,
        `${coins} -> ${earned} coins by the free coins, ${walletBefore} after the purchase, ${walletAfter} after the reload`);
  check('after a reload the bought skin is still there', !!skinsBefore && skinsAfter === skinsBefore && bought(skinsAfter),
        skinsAfter ? skinsAfter.slice(0, 120) : 'no skin file');
}

// The result screen's "Replay last battle" in the browser, where the program cannot start itself
// again: the Plains battle left to the computer's tanks until its result screen comes up, the
// button tapped, the replay played in the same page (its trace records follow the battle's), a tap
// leaves it, and the battle comes back behind its result screen with the same tallies.
async function replayFromResult(ctx) {
  const { page } = await openPage(ctx.browser, '?trace=40');
  // At the phone's full pixel ratio the software renderer draws a battle at a few frames a second.
  await page.setViewport({ ...VIEWPORT, deviceScaleFactor: 1 });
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

// While a battle loads with nothing cached (a fresh profile: the navigation mesh is built in the
// page), the page keeps drawing: animation frames keep coming, each a short time after the last,
// and the loading bar they show moves forward to the end. Plains, then Town.
async function loadingKeepsDrawing(ctx) {
  const context = await ctx.browser.createBrowserContext();
  try {
    for (const mission of [MENU_BUTTONS[1], MENU_BUTTONS[2]]) {
      const name = mission.split('_').pop();
      const page = await context.newPage();
      await page.setViewport(VIEWPORT);
      page.on('pageerror', (e) => console.log('  page error: ' + e.message));
      await page.goto(baseUrl + 'index.html', { waitUntil: 'load' });
      await waitForWidget(page, mission, 120000);
      await putAwayCards(page);
      // Every animation frame's time and the bar it shows, from just before the tap.
      await page.evaluate(() => {
        window.loadingFrames = [];
        const tick = (t) => {
          window.loadingFrames.push([t, tankBattle.loadingProgress()]);
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      await tap(page, mission);
      const started = await waitFor(page, () => tankBattle.loadingProgress() < 0 && tankBattle.locateWidget('Button_Forward'),
                                    null, 180000, `the ${name} battle`).catch((e) => { console.log('  ' + e.message); return false; });
      const frames = await page.evaluate(() => window.loadingFrames);
      await page.close();
      const loading = frames.map(([, p]) => p >= 0);
      const first = loading.indexOf(true), last = loading.lastIndexOf(true);
      let longest = 0, forward = true, steps = 0;
      // From the first frame of the loading screen to its last (the menu's frames before and the
      // battle's after are drawn by the scenes themselves).
      for (let i = first + 1; first >= 0 && i <= last; i++) {
        longest = Math.max(longest, frames[i][0] - frames[i - 1][0]);
        forward = forward && frames[i][1] >= frames[i - 1][1];
        if (frames[i][1] > frames[i - 1][1]) steps++;
      }
      const reached = first >= 0 ? frames[last][1] : 0;
      check(`while ${name} loads, frames keep coming and the bar moves forward`,
            started && first >= 0 && longest < 700 && forward && steps >= 5 && reached >= 0.9,
            `${last - first + 1} frames over ${first >= 0 ? ((frames[last][0] - frames[first][0]) / 1000).toFixed(1) : 0} s, ` +
            `longest gap ${longest.toFixed(0)} ms, ${steps} steps forward to ${(reached * 100).toFixed(0)} %`);
    }
  } finally {
    await context.close();
  }
}

// A group's checks run in order on a shared context {browser, page, figures}; a check that
// returns false ends its group (the later ones need what it failed to reach).
const GROUPS = {
  battle: [menuComesUp, firstTouchGoesFullscreen, menuIsDrawn, pictureTurnedDown, pixelRatioChanges, plainsBattleStarts, holdingForwardDrives, twoFingersDriveAndTurn,
           fastTapFires, masterBusLimited, escapePausesAndLeavesFullscreen, hiddenTabHolds, turnedUprightAndBack],
  saves: [savesSurviveReload],
  loading: [loadingKeepsDrawing],
  replay: [replayFromResult],
};

(async () => {
  const names = groupName ? [groupName] : Object.keys(GROUPS);
  if (names.some((n) => !GROUPS[n])) {
    console.log(`no such group: ${groupName} (groups: ${Object.keys(GROUPS).join(', ')})`);
    process.exit(2);
  }
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required',
                 '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  for (const name of names) {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tank-battle-chromium-'));
    const browser = await puppeteer.launch({ executablePath: chromium, args: flags, userDataDir, protocolTimeout: 300000 });
    const ctx = { browser, page: null, figures: {} };
    const started = Date.now();
    try {
      for (const step of GROUPS[name]) {
        if (await step(ctx) === false) break;
      }
    } catch (e) {
      check(`the ${name} checks ran to their end`, false, e.stack);
    } finally {
      fs.writeFileSync(path.join(outDir, `figures-${name}.json`), JSON.stringify({ ...ctx.figures, seconds: (Date.now() - started) / 1000 }));
      await browser.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    }
    console.log(`group ${name}: ${((Date.now() - started) / 1000).toFixed(0)} s`);
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();

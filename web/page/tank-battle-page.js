// The page around the game: shows the download, keeps the saves in IndexedDB, starts the
// program with the page's arguments, and gives tests a few read-only hooks (window.tankBattle).
'use strict';

(function () {
  const DATA_DIR = '/data';  // the program's data folder, kept in IndexedDB
  const TRACE_FILE = '/tmp/trace.jsonl';
  const params = new URLSearchParams(location.search);
  const loading = document.getElementById('loading');
  const barFill = document.getElementById('bar-fill');
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  // Every AudioContext the game opens (OpenAL on WebAudio), resumed by the first touch, click
  // or key: browsers keep sound off until the user does something on the page.
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    window.AudioContext = class extends NativeAudioContext {
      constructor(options) { super(options); audioContexts.push(this); }
    };
  }
  function resumeAudio() {
    for (const c of audioContexts) if (c.state === 'suspended') c.resume();
  }

  // On a phone the first touch also asks for fullscreen in landscape.
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  function enterFullscreen() {
    if (!coarse || document.fullscreenElement || !document.documentElement.requestFullscreen) return;
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(() => {});
  }
  for (const type of ['touchend', 'mouseup', 'keydown']) {
    window.addEventListener(type, () => { resumeAudio(); if (type === 'touchend') enterFullscreen(); }, true);
  }
  document.getElementById('rotate').classList.add('wanted');

  function showProgress(fraction, text) {
    barFill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text !== undefined) statusLine.textContent = text;
  }
  function showError(text) {
    loading.style.display = 'flex';
    loading.classList.add('error');
    statusLine.textContent = text;
  }

  // The program's arguments: ?arg=--scene&arg=Battle_Town ... ; the data folder and the
  // screen size unless given.
  function programArguments() {
    const args = params.getAll('arg');
    if (!args.includes('--data-dir')) args.push('--data-dir', DATA_DIR);
    if (params.has('trace')) args.push('--trace', TRACE_FILE, '--trace-every', params.get('trace') || '10');
    if (!args.includes('--width')) args.push('--width', String(window.innerWidth), '--height', String(window.innerHeight));
    return args;
  }

  // Saves: the data folder is an IndexedDB file system, read before the program starts and
  // written back after changes (every file whole, in one IndexedDB transaction).
  let syncing = null;
  let syncAgain = false;
  function syncStorage() {
    if (!Module.FS || !storageReady) return Promise.resolve();
    if (syncing) {
      syncAgain = true;
      return syncing;
    }
    syncing = new Promise((resolve) => {
      Module.FS.syncfs(false, (err) => {
        if (err) console.error('tank-battle: saving to IndexedDB failed:', err);
        syncing = null;
        resolve();
        if (syncAgain) {
          syncAgain = false;
          syncStorage();
        }
      });
    });
    return syncing;
  }
  let storageReady = false;
  setInterval(syncStorage, 1000);
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncStorage(); });
  window.addEventListener('pagehide', syncStorage);

  let downloadTotal = 0;
  window.Module = {
    canvas,
    arguments: [],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // "Downloading data... (loaded/total)" while the packed assets come in.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) {
        downloadTotal = Number(m[2]);
        showProgress(Number(m[1]) / downloadTotal, 'Downloading…');
      } else if (text) {
        statusLine.textContent = text;
      }
    },
    monitorRunDependencies: () => {},
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdirTree(DATA_DIR);
      FS.mount(Module.IDBFS, {}, DATA_DIR);
      Module.addRunDependency('idbfs');
      FS.syncfs(true, (err) => {
        if (err) console.error('tank-battle: reading the saves from IndexedDB failed:', err);
        storageReady = true;
        Module.removeRunDependency('idbfs');
      });
    }],
    onRuntimeInitialized: () => {
      showProgress(1, 'Starting…');
      // Let the page paint the full bar before the program takes the thread for the first scene.
      requestAnimationFrame(() => setTimeout(() => {
        const args = programArguments();
        console.log('tank-battle ' + args.join(' '));
        hooks.started = true;
        try {
          Module.callMain(args);
        } catch (e) {
          if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
        }
        loading.style.display = 'none';
        canvas.focus();
      }, 0));
    },
    onExit: (code) => {
      hooks.exitCode = code;
      syncStorage();
      showError(code === 0 ? 'The game has ended. Reload the page to play again.'
                           : 'The game stopped (exit code ' + code + '). Reload the page to try again.');
    },
    onAbort: (what) => {
      hooks.aborted = String(what);
      showError('The game stopped: ' + what);
    },
  };

  // Read-only hooks for tests and tools.
  const hooks = {
    started: false,
    exitCode: null,
    aborted: null,
    // The centre of a widget (object name or path) in CSS pixels of the page, or null.
    locateWidget(name) {
      if (!hooks.started) return null;
      const out = Module._malloc(8);
      const nameBytes = Module.lengthBytesUTF8(name) + 1;
      const namePtr = Module._malloc(nameBytes);
      Module.stringToUTF8(name, namePtr, nameBytes);
      const found = Module._tb_locate_widget(namePtr, out);
      const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
      Module._free(namePtr);
      Module._free(out);
      if (!found) return null;
      const r = canvas.getBoundingClientRect();
      return { x: r.left + x * r.width / canvas.width, y: r.top + (canvas.height - y) * r.height / canvas.height };
    },
    // The main camera's world Euler angles (degrees), or null.
    cameraEuler() {
      if (!hooks.started) return null;
      const out = Module._malloc(12);
      const found = Module._tb_camera_euler(out);
      const e = [0, 1, 2].map((i) => Module.HEAPF32[(out >> 2) + i]);
      Module._free(out);
      return found ? e : null;
    },
    // The coins in the wallet, as the store keeps them.
    wallet() {
      if (!hooks.started) return null;
      const bytes = Module.lengthBytesUTF8('playerMoney') + 1;
      const key = Module._malloc(bytes);
      Module.stringToUTF8('playerMoney', key, bytes);
      const coins = Module._tb_store_int(key, 0);
      Module._free(key);
      return coins;
    },
    // The loading bar's fraction as last drawn (0..1), or -1 when no scene is loading.
    loadingProgress() {
      return hooks.started ? Module._tb_loading_progress() : -1;
    },
    // The trace records written so far (with ?trace=N), parsed.
    trace() {
      let text = '';
      try { text = Module.FS.readFile(TRACE_FILE, { encoding: 'utf8' }); } catch (e) { return []; }
      // The last line may be still in the writing.
      const records = [];
      for (const line of text.split('\n')) {
        try { if (line.trim()) records.push(JSON.parse(line)); } catch (e) { break; }
      }
      return records;
    },
    // A file of the data folder as text, or null.
    readDataFile(name) {
      try { return Module.FS.readFile(DATA_DIR + '/' + name, { encoding: 'utf8' }); } catch (e) { return null; }
    },
    // Resolves once every change so far is in IndexedDB.
    flushStorage: () => syncStorage().then(() => syncStorage()),
    crossOriginIsolated: !!window.crossOriginIsolated,
  };
  window.tankBattle = hooks;
})();

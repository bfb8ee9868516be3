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
    if (document.hidden) return;
    for (const c of audioContexts) if (c.state === 'suspended') c.resume();
  }
  // The game holds still while its tab is hidden (the program waits for it to come back); its
  // sound stops with it, and starts again with the game.
  const suspendedWhileHidden = new Set();
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      for (const c of audioContexts) {
        if (c.state === 'running') {
          suspendedWhileHidden.add(c);
          c.suspend();
        }
      }
    } else {
      for (const c of suspendedWhileHidden) c.resume();
      suspendedWhileHidden.clear();
    }
  });

  // On a phone the first touch also asks for fullscreen in landscape; after the player leaves
  // fullscreen a button brings it back. Where the browser cannot lock the orientation, a phone
  // held upright shows a hint to turn it.
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  const fullscreenButton = document.getElementById('fullscreen');
  const rotateHint = document.getElementById('rotate');
  let orientationLocked = false;
  function enterFullscreen() {
    if (document.fullscreenElement || !document.documentElement.requestFullscreen) return;
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape').then(() => { orientationLocked = true; });
    }).catch(() => {});
  }
  function showFullscreenButton() {
    const wanted = coarse && hooks.started && document.fullscreenEnabled && !document.fullscreenElement;
    fullscreenButton.classList.toggle('wanted', !!wanted);
  }
  fullscreenButton.addEventListener('click', enterFullscreen);
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) orientationLocked = false;
    rotateHint.classList.toggle('wanted', !orientationLocked);
    showFullscreenButton();
  });
  for (const type of ['touchend', 'mouseup', 'keydown']) {
    window.addEventListener(type, () => { resumeAudio(); if (type === 'touchend' && coarse) enterFullscreen(); }, true);
  }
  // Escape pauses the game (the program's binding) and leaves fullscreen, as the browser's own
  // Escape does: the key never keeps the player inside.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }, true);
  rotateHint.classList.add('wanted');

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
        showFullscreenButton();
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
    // The states of the game's audio contexts ('running', 'suspended', ...).
    audioStates: () => audioContexts.map((c) => c.state),
    // Listens to the master bus for `seconds`: the loudest sample going into its limiter and
    // coming out to the speakers. With `toneGain`, a 220 Hz tone that loud is mixed in at the
    // bus's input meanwhile (to try the limiter). Null without a limited master bus.
    async masterBusPeaks(seconds, toneGain) {
      const bus = Module.masterBus;
      if (!bus) return null;
      const ac = bus.context;
      const meter = (node) => {
        const a = ac.createAnalyser();
        a.fftSize = 2048;
        node.connect(a);
        return a;
      };
      const before = meter(bus.input), after = meter(bus.output);
      let tone = null;
      if (toneGain) {
        tone = ac.createOscillator();
        tone.frequency.value = 220;
        const g = ac.createGain();
        g.gain.value = toneGain;
        tone.connect(g).connect(bus.input);
        tone.start();
      }
      const samples = new Float32Array(2048);
      const peak = (a) => {
        a.getFloatTimeDomainData(samples);
        let m = 0;
        for (const v of samples) m = Math.max(m, Math.abs(v));
        return m;
      };
      let input = 0, output = 0;
      const end = performance.now() + seconds * 1000;
      while (performance.now() < end) {
        input = Math.max(input, peak(before));
        output = Math.max(output, peak(after));
        await new Promise((r) => setTimeout(r, 20));
      }
      if (tone) tone.stop();
      bus.input.disconnect(before);
      bus.output.disconnect(after);
      // The bus's input is the limiter's trim gain: the meter before it hears the trimmed mix.
      return { input: input / bus.input.gain.value, output, ceiling: bus.ceiling, state: ac.state };
    },
    // Resolves once every change so far is in IndexedDB.
    flushStorage: () => syncStorage().then(() => syncStorage()),
    crossOriginIsolated: !!window.crossOriginIsolated,
  };
  window.tankBattle = hooks;
})();

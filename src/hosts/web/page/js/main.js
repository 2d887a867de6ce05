// The page: starts the module, loads a ROM set, runs the session's frames by the clock (the
// sound device's when sound runs) at the board's 60.0962 Hz, and wires keys, pads, touches,
// files, states, recordings and the menus to it. With ?test it runs a set's frames at once for
// automated checks (see publishTest).
import { FrameMode, Machine, StepResult } from './machine.js';
import { Sound } from './audio.js';
import { Video } from './video.js';
import { Inputs } from './input.js';
import { Store, loadSettings, saveSettings } from './store.js';
import { Menus } from './menus.js';
import { text } from './text.js';

const BOARD_HZ = 4000000 / 66560;
const NOMINAL_NS = 1e9 / BOARD_HZ;
// The sets that come with the page (our own homebrew builds), and the one it starts with.
export const BUNDLED_SETS = ['vtrndk.zip', 'vtrnkod.zip', 'vtrntest.zip'];
const SLOTS = 10;

const params = new URLSearchParams(location.search);
const testMode = params.has('test');
const $ = (id) => document.getElementById(id);

const DEFAULTS = {
  language: 'ko', aspect: '4:3', filter: 'nearest', scanlines: 0, runAhead: 0, rewind: true, rewindSeconds: 60,
  fastForward: 4, muted: false, slot: 0, keys: {}, touch: 'auto', gameSettings: '',
};

const page = {
  machine: null, sound: new Sound(), video: null, inputs: null, store: null, menus: null,
  settings: loadSettings(DEFAULTS), setName: '', paused: false, hidden: false, started: false,
  fastForward: false, rewindHeld: false, advance: 0, clock: null, owed: 0, lastBlock: 0, frames: 0, played: 0,
  lastTick: 0, ticks: 0, longestGapMs: 0,  // the longest break between two ticks (what the machine gave)
  notices: [], timings: {},
};
window.vtrnPage = page;
const T = (key, ...args) => text(page.settings.language, key, ...args);

function notice(message, kind = 'info') {
  const box = $('notices');
  const item = document.createElement('div');
  item.className = `notice ${kind}`;
  item.textContent = message;
  box.appendChild(item);
  page.notices.push(message);
  setTimeout(() => item.remove(), kind === 'error' ? 8000 : 3000);
}

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

const stamp = () => {
  const d = new Date();
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}_${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}`;
};
const toBase64 = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const fromBase64 = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
const setBase = () => page.setName.replace(/\.zip$/i, '');

// --- sets --------------------------------------------------------------------------------------

async function fetchBundled(name) {
  if (!BUNDLED_SETS.includes(name)) throw new Error(T('unknownSet', name));
  const r = await fetch(`sets/${name}`);
  if (!r.ok) throw new Error(T('unknownSet', name));
  return new Uint8Array(await r.arrayBuffer());
}

// Loads a set; on failure the message is shown and the running game goes on.
function useSet(bytes, name) {
  try {
    page.machine.loadSet(bytes, name);
  } catch (e) {
    showError(e.message);
    return false;
  }
  page.setName = name;
  applySettingsToMachine();
  page.sound.clear();
  updateStatus();
  return true;
}

async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (/\.(vtr|vtrrec|rec)$/i.test(file.name) || (bytes[0] === 0x56 && bytes[4] === 0x52 && bytes[5] === 0x45)) {
    return openRecording(bytes, file.name);
  }
  if (/\.sta$/i.test(file.name)) return importState(bytes, file.name);
  if (useSet(bytes, file.name)) {
    notice(T('setLoaded', file.name));
    if (page.store) page.store.keepSet(file.name, bytes).catch((e) => notice(T('notKept', e.message), 'error'));
  }
  return true;
}

function showError(message) {
  const box = $('error');
  box.querySelector('pre').textContent = message;
  box.hidden = false;
  notice(message.split('\n')[0], 'error');
}

// --- states, recordings, screenshots -------------------------------------------------------------

async function saveSlot(n = page.settings.slot) {
  try {
    const bytes = page.machine.saveState();
    await page.store.keepSlot(setBase(), n, bytes);
    notice(T('stateSaved', n));
  } catch (e) { notice(T('stateNotSaved', e.message), 'error'); }
  page.menus?.refresh();
}

async function loadSlot(n = page.settings.slot) {
  try {
    const kept = await page.store.slot(setBase(), n);
    if (!kept) { notice(T('slotEmpty', n)); return; }
    page.machine.loadState(kept.bytes);
    page.sound.clear();
    drawPicture();
    notice(T('stateLoaded', n));
  } catch (e) { notice(T('stateNotLoaded', e.message), 'error'); }
}

function exportState() {
  try {
    download(page.machine.saveState(), `${setBase()}-${page.settings.slot}.sta`, 'application/octet-stream');
  } catch (e) { notice(T('stateNotSaved', e.message), 'error'); }
}

function importState(bytes, name) {
  try {
    page.machine.loadState(bytes);
    page.sound.clear();
    drawPicture();
    notice(T('stateLoadedFrom', name));
  } catch (e) { notice(T('stateNotLoaded', e.message), 'error'); }
  return true;
}

function toggleRecording() {
  const m = page.machine;
  if (m.recording()) {
    m.stopRecording();
    try {
      download(m.recordingBytes(), `${setBase()}_${stamp()}.vtrrec`, 'application/octet-stream');
      notice(T('recordingSaved'));
    } catch (e) { notice(T('recordingNotSaved', e.message), 'error'); }
  } else {
    if (m.replaying()) m.stopReplay();
    m.startRecording();
    notice(T('recordingStarted'));
  }
  updateStatus();
}

function openRecording(bytes, name) {
  try {
    page.machine.startReplay(bytes);
    page.sound.clear();
    notice(T('replayStarted', name));
  } catch (e) { notice(T('replayRefused', e.message), 'error'); }
  updateStatus();
  return true;
}

function screenshot() {
  try { download(page.machine.screenshot(), `vtrn_${stamp()}.png`, 'image/png'); } catch (e) { notice(e.message, 'error'); }
}

// --- settings ------------------------------------------------------------------------------------

function applySettingsToMachine() {
  const s = page.settings;
  page.machine.setRunAhead(s.runAhead);
  page.machine.setRewind(s.rewind ? s.rewindSeconds : 0);
}

function applySettings() {
  const s = page.settings;
  Object.assign(page.inputs.keys, s.keys);
  page.video.configure({ aspect: s.aspect, filter: s.filter, scanlines: s.scanlines });
  page.sound.setMuted(s.muted);
  document.documentElement.lang = s.language;
  const touch = ['on', 'off'].includes(params.get('touch')) ? params.get('touch') : s.touch;
  document.body.classList.toggle('touch', touch === 'on' || (touch === 'auto' && matchMedia('(pointer: coarse)').matches));
  if (page.machine.loaded()) applySettingsToMachine();
  page.menus?.build();
  updateStatus();
}

export function changeSettings(change) {
  Object.assign(page.settings, change);
  page.settings.keys = { ...page.inputs.keys };
  saveSettings(page.settings);
  applySettings();
}

// --- frames --------------------------------------------------------------------------------------

function drawPicture() { page.video.draw(page.machine.rgba()); }

function updateStatus() {
  const m = page.machine;
  const parts = [page.setName ? `${page.setName} (${T(m.release() === 'old' ? 'oldRelease' : 'newRelease')})` : T('noSet')];
  if (page.paused) parts.push(T('paused'));
  if (m.recording()) parts.push(T('recording'));
  if (m.replaying()) parts.push(T('replaying'));
  if (page.fastForward) parts.push(T('fastForward'));
  parts.push(T('slot', page.settings.slot));
  $('status').textContent = parts.join(' · ');
}

// One played frame with its sound; false when the session ran nothing.
function playedFrame(silent) {
  page.inputs.pollPads();
  const now = performance.now();
  const elapsed = page.lastBlock ? (now - page.lastBlock) * 1e6 : 0;
  const mode = silent ? FrameMode.silent : FrameMode.played;
  const result = page.machine.step(mode, page.sound.queued(), elapsed);
  if (result === StepResult.ran && !silent) {
    page.lastBlock = now;
    if (page.sound.running()) {
      page.sound.push(page.machine.sound());
      page.played += 1;
    }
  }
  if (result === StepResult.replayEnded || result === StepResult.replayDiffers) {
    const why = page.machine.message();
    notice(result === StepResult.replayEnded ? T('replayEnded', page.machine.replayChecks()) : T('replayStopped', why),
      result === StepResult.replayEnded ? 'info' : 'error');
    page.machine.stopReplay();
    updateStatus();
  }
  page.frames += 1;
  return result === StepResult.ran;
}

function rewindFrame() {
  const result = page.machine.step(FrameMode.rewind);
  if (result === StepResult.refused) notice(T('rewindRefused'));
  return result === StepResult.rewound;
}

function tick() {
  requestAnimationFrame(tick);
  if (!page.started || !page.machine.loaded()) return;
  const wall = performance.now();
  if (page.lastTick && !page.hidden && ++page.ticks > 60) page.longestGapMs = Math.max(page.longestGapMs, wall - page.lastTick);
  page.lastTick = wall;
  const now = page.sound.clockMs() ?? performance.now();
  if (page.clock === null || page.hidden) { page.clock = now; return; }
  const dt = now - page.clock;
  page.clock = now;
  if (page.paused && !page.advance && !page.rewindHeld) return;
  // Frames run by elapsed time: the rate control's period, a bounded catch-up after a stall.
  const period = page.machine.framePeriodNs(NOMINAL_NS) / 1e6;
  page.owed = Math.min(page.owed + dt, period * 6);
  let ran = false;
  while (page.owed >= period) {
    page.owed -= period;
    if (page.rewindHeld) ran = rewindFrame() || ran;
    else if (page.advance) { page.advance -= 1; ran = playedFrame(true) || ran; page.owed = 0; break; }
    else if (page.fastForward) {
      const n = page.settings.fastForward || 4;
      for (let i = 1; i < n; ++i) playedFrame(true);
      ran = playedFrame(false) || ran;
    } else ran = playedFrame(false) || ran;
  }
  if (ran || page.rewindHeld) drawPicture();
}

function setPaused(paused) {
  page.paused = paused;
  if (paused) page.sound.clear();
  page.machine.primeAudio();
  updateStatus();
  page.menus?.refresh();
}

// --- commands (hot keys and menu items) ------------------------------------------------------------

export const actions = {
  open: () => $('file').click(),
  pause: () => setPaused(!page.paused),
  reset: () => { page.machine.reset(); notice(T('reset')); },
  screenshot,
  fullscreen: () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('screen').requestFullscreen?.().catch(() => {});
  },
  mute: () => changeSettings({ muted: !page.settings.muted }),
  fastForward: () => { page.fastForward = !page.fastForward; page.sound.clear(); updateStatus(); },
  frameAdvance: () => { if (!page.paused) setPaused(true); page.advance += 1; },
  save: (n) => saveSlot(n),
  load: (n) => loadSlot(n),
  selectSlot: (n) => { changeSettings({ slot: n }); notice(T('slot', n)); },
  nextSlot: () => actions.selectSlot((page.settings.slot + 1) % SLOTS),
  exportState,
  importState: () => $('file').click(),
  record: toggleRecording,
  replay: () => $('file').click(),
  stopReplay: () => { page.machine.stopReplay(); updateStatus(); },
  bundled: async (name) => { try { useSet(await fetchBundled(name), name); } catch (e) { showError(e.message); } },
};

const HOT_KEYS = {
  KeyP: 'pause', F2: 'reset', F12: 'screenshot', F11: 'fullscreen', KeyM: 'mute', Tab: 'fastForward',
  F8: 'frameAdvance', F5: 'save', F7: 'load', F6: 'nextSlot',
};

function onKey(e, down) {
  if (e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'SELECT')) return;
  if (page.menus?.capturing(e, down)) { e.preventDefault(); return; }
  if (!page.started && down && !testMode) { start(); e.preventDefault(); return; }
  if (page.inputs.key(e.code, down)) { e.preventDefault(); return; }
  if (e.code === 'Backspace') {
    page.rewindHeld = down;
    if (!down) page.machine.primeAudio();
    e.preventDefault();
    return;
  }
  if (e.code === 'Escape' && down) { page.menus?.close(); $('error').hidden = true; return; }
  const action = HOT_KEYS[e.code];
  if (action) {
    e.preventDefault();
    if (down && !e.repeat) actions[action]();
  }
}

// --- touch controls --------------------------------------------------------------------------------

function setUpTouch() {
  const byName = Object.fromEntries(page.inputs.inputs.map((i) => [i.name, i.index]));
  for (const el of document.querySelectorAll('[data-input]')) {
    const index = byName[el.dataset.input];
    const down = (e) => { e.preventDefault(); el.classList.add('held'); page.inputs.touch(index, true); };
    const up = (e) => { e.preventDefault(); el.classList.remove('held'); page.inputs.touch(index, false); };
    el.addEventListener('pointerdown', down);
    el.addEventListener('pointerup', up);
    el.addEventListener('pointercancel', up);
    el.addEventListener('pointerleave', up);
  }
  // The stick: the direction from its centre (several fingers at once each get their own).
  const stick = $('stick');
  const dirs = ['P1Left', 'P1Right', 'P1Up', 'P1Down'].map((n) => byName[n]);
  const setStick = (x, y) => {
    const dead = 0.3;
    page.inputs.touch(dirs[0], x < -dead);
    page.inputs.touch(dirs[1], x > dead);
    page.inputs.touch(dirs[2], y < -dead);
    page.inputs.touch(dirs[3], y > dead);
  };
  const move = (e) => {
    e.preventDefault();
    const r = stick.getBoundingClientRect();
    setStick(((e.clientX - r.left) / r.width) * 2 - 1, ((e.clientY - r.top) / r.height) * 2 - 1);
  };
  stick.addEventListener('pointerdown', (e) => { stick.setPointerCapture?.(e.pointerId); move(e); });
  stick.addEventListener('pointermove', (e) => { if (e.buttons || e.pointerType === 'touch') move(e); });
  const release = (e) => { e.preventDefault(); setStick(0, 0); };
  stick.addEventListener('pointerup', release);
  stick.addEventListener('pointercancel', release);
  const rewind = $('touch-rewind');
  rewind.addEventListener('pointerdown', (e) => { e.preventDefault(); page.rewindHeld = true; });
  for (const ev of ['pointerup', 'pointercancel', 'pointerleave']) {
    rewind.addEventListener(ev, () => { page.rewindHeld = false; });
  }
}

// --- start ----------------------------------------------------------------------------------------

async function start() {
  if (page.started) return;
  page.started = true;
  $('tap').hidden = true;
  await page.sound.start();
  if (page.sound.error) notice(T('noSound', page.sound.error), 'error');
  page.clock = null;
  page.machine.primeAudio();
}

// The automated checks' view: the frame, its CRC-32s as the headless report prints them, and a
// way to run more frames (keys and touches sent meanwhile are played in them).
function publishTest() {
  const m = page.machine;
  window.vtrnTest = {
    frame: m.frameCount(),
    pictureCrc: m.pictureCrc(),
    soundCrc: m.soundCrc(),
    samples: m.boardSampleCount(),
    keyEvents: page.inputs.events,
    run: (n) => {
      for (let i = 0; i < n; ++i) playedFrame(false);
      drawPicture();
      return publishTest();
    },
    // States and recordings as base64 (what export and import hand over as files).
    saveState: () => toBase64(m.saveState()),
    loadState: (b64) => { m.loadState(fromBase64(b64)); drawPicture(); return publishTest(); },
    startRecording: () => { m.startRecording(); return m.recording(); },
    recording: () => { m.stopRecording(); return toBase64(m.recordingBytes()); },
    startReplay: (b64) => { m.startReplay(fromBase64(b64)); return m.replaying(); },
    replayChecks: () => m.replayChecks(),
    errorBox: () => ($('error').hidden ? '' : $('error').querySelector('pre').textContent),
    notices: () => page.notices.slice(),
    setName: () => page.setName,
    // For the speed measurements: another set (any archive), and n frames timed in the page.
    loadSet: (b64, name) => { if (!useSet(fromBase64(b64), name)) throw new Error(m.message()); return publishTest(); },
    time: (n) => {
      const t0 = performance.now();
      for (let i = 0; i < n; ++i) m.step(FrameMode.played, 1920, 0);
      const ms = performance.now() - t0;
      publishTest();
      return { ms, perFrame: ms / n, pictureCrc: m.pictureCrc() };
    },
  };
  document.title = `frame ${window.vtrnTest.frame} picture ${window.vtrnTest.pictureCrc}`;
  return window.vtrnTest;
}

async function boot() {
  page.timings.script = performance.now();
  const moduleStart = performance.now();
  const module = await window.createVtrn();
  page.timings.module = performance.now() - moduleStart;
  page.machine = new Machine(module);
  page.inputs = new Inputs(page.machine, page.machine.inputs());
  page.video = new Video($('picture'));
  page.menus = new Menus(page, actions, changeSettings, T);
  page.machine.loadSettingsText(page.settings.gameSettings || '');
  applySettings();
  setUpTouch();
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));
  window.addEventListener('blur', () => page.inputs.releaseAll());
  window.addEventListener('resize', () => page.video.layout());
  // The picture's box also changes when the touch controls come and go.
  if (window.ResizeObserver) new ResizeObserver(() => page.video.layout()).observe($('screen'));
  document.addEventListener('fullscreenchange', () => page.video.layout());
  document.addEventListener('visibilitychange', () => {
    page.hidden = document.hidden;
    if (page.hidden) { page.sound.suspend(); page.inputs.releaseAll(); } else { page.sound.resume(); page.machine.primeAudio(); }
  });
  $('file').addEventListener('change', async (e) => {
    for (const f of e.target.files) await openFile(f);
    e.target.value = '';
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    for (const f of e.dataTransfer.files) await openFile(f);
  });
  $('error').querySelector('button').addEventListener('click', () => { $('error').hidden = true; });
  try { page.store = await new Store().open(); } catch (e) { notice(e.message, 'error'); }

  if (testMode) {
    const name = params.get('set') || BUNDLED_SETS[0];
    const frames = Math.max(0, Math.min(1e6, Number(params.get('frames') || 0) | 0));
    $('tap').hidden = true;
    try {
      if (!useSet(await fetchBundled(name), name)) throw new Error(page.machine.message());
    } catch (e) {
      window.vtrnTest = { error: e.message };
      document.title = `error ${e.message.split('\n')[0]}`;
      return;
    }
    for (let i = 0; i < frames; ++i) playedFrame(false);
    drawPicture();
    page.started = true;
    page.paused = true;
    updateStatus();
    publishTest();
    page.timings.firstPicture = performance.now();
    return;
  }

  // The set opened last, else the demo game.
  let kept = null;
  try { kept = page.store ? await page.store.lastSet() : null; } catch { kept = null; }
  const wanted = params.get('set');
  if (wanted && BUNDLED_SETS.includes(wanted)) kept = null;
  if (!kept || !useSet(kept.bytes, kept.name)) {
    const name = wanted && BUNDLED_SETS.includes(wanted) ? wanted : BUNDLED_SETS[0];
    try { useSet(await fetchBundled(name), name); } catch (e) { showError(e.message); }
  }
  drawPicture();
  page.timings.firstPicture = performance.now();
  for (const ev of ['pointerdown', 'touchstart']) $('tap').addEventListener(ev, (e) => { e.preventDefault(); start(); });
  requestAnimationFrame(tick);
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

boot().catch((e) => {
  console.error(e);
  window.vtrnTest = { error: String(e && e.message ? e.message : e) };
  showError(String(e && e.message ? e.message : e));
});

// The page checked in Debian's headless Chromium against the native program:
//   node web_check.mjs SITE_DIR VTRN ROMS_DIR RESULTS_DIR [AUDIO_SECONDS]
// serves SITE_DIR on 127.0.0.1 (a port the system picks), and checks: every demo set's frame 300
// (picture and sound CRC) against `vtrn SET --headless 300 --hashes`; keys (coin, start) reaching
// the game, with the page's recording replayed by `vtrn --replay --headless` with every check;
// the touch buttons; a damaged ZIP dropped on the page; F5 and F7 across a reload; a page state
// carried into the native program (a recording starting from it); settings across a reload; no
// console error; sound through the AudioWorklet while the page plays. Exit status 1 on a failure.
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdirSync, existsSync } from 'node:fs';
import { join, extname, normalize } from 'node:path';
import { Browser } from './cdp.mjs';

const [site, vtrn, roms, results, audioArg] = process.argv.slice(2);
const AUDIO_SECONDS = Number(audioArg || 30);
mkdirSync(results, { recursive: true });
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'PASS' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.zip': 'application/zip', '.webmanifest': 'application/manifest+json' };
function serve(root) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(root) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function native(args) { return execFileSync(vtrn, args, { encoding: 'utf8', maxBuffer: 64 << 20 }); }
function nativeHash(set, frames) {
  const line = native([join(roms, set), '--headless', String(frames), '--hashes']).split('\n').find((l) => l.includes(`hash ${frames} `));
  const m = /picture=([0-9a-f]{8}) sound=([0-9a-f]{8})/.exec(line);
  return { picture: m[1], sound: m[2] };
}

const KEYS = { Digit5: ['5', 53], Digit1: ['1', 49], F5: ['F5', 116], F7: ['F7', 118] };
async function press(page, code, framesHeld) {
  const [key, vk] = KEYS[code];
  await page.key('keyDown', code, key, vk);
  if (framesHeld) await page.eval(`vtrnTest.run(${framesHeld}).frame`);
  await page.key('keyUp', code, key, vk);
}

async function testPage(browser, base, query) {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', { width: 900, height: 760, deviceScaleFactor: 1, mobile: false });
  await page.goto(`${base}/index.html?test&${query}`);
  await page.waitFor('window.vtrnTest && (window.vtrnTest.frame !== undefined || window.vtrnTest.error)', 'the test run ends');
  const error = await page.eval('typeof window.vtrnTest.error === "string" ? window.vtrnTest.error : ""');
  if (error) throw new Error(`the page refused: ${error}`);
  return page;
}

async function main() {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required']);
  const started = Date.now();
  try {
    // 1. Each demo set's frame 300 against the native program; the page's title says the same.
    for (const set of ['vtrndk.zip', 'vtrnkod.zip', 'vtrntest.zip']) {
      const want = nativeHash(set, 300);
      const page = await testPage(browser, base, `set=${set}&frames=300`);
      const got = await page.eval('({ ...window.vtrnTest, title: document.title })');
      check(got.frame === 300 && got.pictureCrc === want.picture && got.soundCrc === want.sound,
        `${set} frame 300: page picture ${got.pictureCrc} sound ${got.soundCrc}, native ${want.picture} ${want.sound}`);
      check(got.title === `frame 300 picture ${want.picture}`, `${set} title "${got.title}"`);
      check(page.errors.length === 0, `${set}: no console error (${page.errors.join(' | ') || 'none'})`);
      writeFileSync(join(results, `${set.replace('.zip', '')}-300.png`), await page.screenshot());
      await page.send('Page.close').catch(() => {});
    }

    // 2. Keys through the browser, recorded from power-on; the recording replayed natively.
    const plain = nativeHash('vtrndk.zip', 300);
    let page = await testPage(browser, base, 'set=vtrndk.zip&frames=0');
    await page.eval('vtrnTest.startRecording()');
    await page.eval('vtrnTest.run(120).frame');
    await press(page, 'Digit5', 6);
    await page.eval('vtrnTest.run(60).frame');
    await press(page, 'Digit1', 6);
    const keyed = await page.eval('vtrnTest.run(108)');
    check(keyed.keyEvents === 4, `four key events reached the board's inputs (${keyed.keyEvents})`);
    check(keyed.frame === 300 && keyed.pictureCrc !== plain.picture, `coin and start change frame 300 (${keyed.pictureCrc}, without keys ${plain.picture})`);
    writeFileSync(join(results, 'keys-300.png'), await page.screenshot());
    const recFile = join(results, 'page-keys.vtrrec');
    writeFileSync(recFile, Buffer.from(await page.eval('vtrnTest.recording()'), 'base64'));
    const replay = native([join(roms, 'vtrndk.zip'), '--replay', recFile, '--headless', '300', '--hashes']);
    const replayed = /hash 300 picture=([0-9a-f]{8})/.exec(replay);
    const checks = /replay: (\d+) of (\d+) recorded frames, (\d+) checks matched/.exec(replay);
    check(replayed && replayed[1] === keyed.pictureCrc, `the page's recording replayed by vtrn gives frame 300 ${replayed && replayed[1]}`);
    check(checks && checks[1] === '300' && Number(checks[3]) > 0, `vtrn --replay: ${checks ? checks[0] : replay.slice(-200)}`);
    check(page.errors.length === 0, `keys: no console error (${page.errors.join(' | ') || 'none'})`);

    // 3. A state of the page carried into the native program: a recording that starts from it.
    await page.eval('vtrnTest.run(0)');
    const b64state = await page.eval('vtrnTest.saveState()');
    const stateFile = join(results, 'page-300.sta');
    writeFileSync(stateFile, Buffer.from(b64state, 'base64'));
    await page.eval('vtrnTest.startRecording()');
    const after = await page.eval('vtrnTest.run(60)');
    const fromState = join(results, 'page-from-state.vtrrec');
    writeFileSync(fromState, Buffer.from(await page.eval('vtrnTest.recording()'), 'base64'));
    const r2 = native([join(roms, 'vtrndk.zip'), '--replay', fromState, '--headless', '60', '--hashes']);
    const h2 = /hash 60 picture=([0-9a-f]{8})/.exec(r2);
    check(h2 && h2[1] === after.pictureCrc, `a recording from the page's state replays natively to the page's picture (${h2 && h2[1]} / ${after.pictureCrc})`);
    // ... and the state file itself loads back into a new page and runs on identically.
    const back = await testPage(browser, base, 'set=vtrndk.zip&frames=0');
    await back.eval(`vtrnTest.loadState(${JSON.stringify(b64state)}).frame`);
    const again = await back.eval('vtrnTest.run(60)');
    check(again.pictureCrc === after.pictureCrc && again.soundCrc === after.soundCrc, `the exported state file loads in a new page and runs on identically (${again.pictureCrc})`);
    await back.send('Page.close').catch(() => {});
    await page.send('Page.close').catch(() => {});

    // 4. The touch buttons (emulated touches), coin then start.
    page = await testPage(browser, base, 'set=vtrndk.zip&frames=120&touch=on');
    for (const [sel, frames] of [['[data-input="Coin1"]', 6], ['[data-input="Start1"]', 6]]) {
      const c = await page.centre(sel);
      await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: c.x, y: c.y, id: 1 }] });
      await page.eval(`vtrnTest.run(${frames}).frame`);
      await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.eval('vtrnTest.run(60).frame');
    }
    const touched = await page.eval(`vtrnTest.run(${300 - 120 - 132})`);
    check(touched.frame === 300 && touched.pictureCrc !== plain.picture, `touches on COIN and START change frame 300 (${touched.pictureCrc})`);
    writeFileSync(join(results, 'touch-300.png'), await page.screenshot());

    // 5. A damaged ZIP dropped on the page: the message, and the game goes on.
    const damaged = join(results, 'damaged.zip');
    const good = readFileSync(join(roms, 'vtrndk.zip'));
    writeFileSync(damaged, good.subarray(0, Math.floor(good.length / 2)));
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await page.send('Input.dispatchDragEvent', { type, x: 300, y: 300, data: { items: [], files: [damaged], dragOperationsMask: 1 } });
    }
    const shown = await page.until(() => page.eval('vtrnTest.errorBox()'), 'the error box shows', 5000).catch(() => '');
    check(/damaged\.zip/.test(shown) && shown.length > 20, `the damaged ZIP's message: ${JSON.stringify(shown.split('\n').slice(0, 3).join(' / '))}`);
    const on = await page.eval('vtrnTest.run(10)');
    check(on.frame === 310 && (await page.eval('vtrnTest.setName()')) === 'vtrndk.zip', `the game goes on after the refused set (frame ${on.frame})`);
    await page.send('Page.close').catch(() => {});

    // 6. F5, a reload, F7: the game continues identically (the slot kept in IndexedDB).
    page = await testPage(browser, base, 'set=vtrndk.zip&frames=100');
    await press(page, 'F5', 0);
    await page.until(() => page.eval('vtrnTest.notices().some((n) => /0/.test(n) && /저장|Saved/.test(n))'), 'the state is saved', 5000);
    const want150 = await page.eval('vtrnTest.run(50)');
    await page.reload();
    await page.waitFor('window.vtrnTest && window.vtrnTest.frame !== undefined', 'the reloaded test run ends');
    await press(page, 'F7', 0);
    await page.until(() => page.eval('vtrnTest.notices().some((n) => /불러왔|loaded/.test(n))'), 'the state is loaded', 5000);
    const got150 = await page.eval('vtrnTest.run(50)');
    check(got150.pictureCrc === want150.pictureCrc && got150.soundCrc === want150.soundCrc,
      `F5, reload, F7: 50 frames later picture ${got150.pictureCrc} sound ${got150.soundCrc} (before the reload ${want150.pictureCrc} ${want150.soundCrc})`);

    // 7. Settings across a reload (set through the menu's own handler, as a click does).
    await page.eval(`window.vtrnPage.menus.run(1122)`);  // scanlines 50 %
    await page.eval(`window.vtrnPage.menus.run(1111)`);  // smooth
    await page.reload();
    await page.waitFor('window.vtrnTest && window.vtrnTest.frame !== undefined', 'the reloaded page');
    const kept = await page.eval('({ s: window.vtrnPage.settings.scanlines, f: window.vtrnPage.settings.filter })');
    check(kept.s === 50 && kept.f === 'smooth', `picture settings survive a reload (${JSON.stringify(kept)})`);
    check(page.errors.length === 0, `states and settings: no console error (${page.errors.join(' | ') || 'none'})`);
    await page.send('Page.close').catch(() => {});

    // 8. Playing with sound: started by a click on the start screen, then AUDIO_SECONDS of play.
    page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 900, height: 760, deviceScaleFactor: 1, mobile: false });
    await page.goto(`${base}/index.html?set=vtrndk.zip`);
    await page.waitFor('window.vtrnPage && window.vtrnPage.timings.firstPicture', 'the first picture');
    const c = await page.centre('#tap');
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x: c.x, y: c.y, button: 'left', clickCount: 1 });
    }
    await page.waitFor('window.vtrnPage.sound.running()', 'the sound starts', 5000);
    const t0 = await page.eval('({ frames: vtrnPage.frames, played: vtrnPage.played, s: vtrnPage.sound.stats })');
    await new Promise((r) => setTimeout(r, AUDIO_SECONDS * 1000));
    // Paused, so that the worklet's last report covers every block posted.
    await page.eval('window.vtrnPage.paused || window.vtrnPage.menus.run(1001)');
    await new Promise((r) => setTimeout(r, 300));
    const a = await page.eval(`({ frames: vtrnPage.frames, played: vtrnPage.played, sent: vtrnPage.sound.sent,
      s: vtrnPage.sound.stats, gap: vtrnPage.longestGapMs, target: vtrnPage.machine.audioTarget(),
      rate: vtrnPage.sound.context.sampleRate, time: vtrnPage.sound.context.currentTime })`);
    const frames = a.frames - t0.frames;
    const expected = AUDIO_SECONDS * 60.0962;
    console.log(`[audio] ${frames} frames in ${AUDIO_SECONDS} s (${(frames / AUDIO_SECONDS).toFixed(2)}/s), context ${a.rate} Hz; worklet received ${a.s.received} samples in ${a.s.blocks} blocks (${a.played} played frames), underruns ${a.s.underruns}, dropped ${a.s.dropped}, peak ${a.s.peak.toFixed(3)}; longest break between the page's ticks ${a.gap.toFixed(1)} ms, queue target ${(a.target / 48).toFixed(0)} ms`);
    check(Math.abs(frames - expected) < expected * 0.05, `the page plays at the board's rate (${frames} frames, ${expected.toFixed(0)} expected)`);
    check(a.s.blocks === a.played, `the worklet received every played frame's samples (${a.s.blocks} blocks, ${a.played} frames)`);
    // An underrun is the page's fault only when the machine let it run: judged against the longest
    // break the page's ticks had (a break longer than the queue's target is the machine's).
    if (a.gap < a.target / 48) check(a.s.underruns === 0, `no underrun (${a.s.underruns}) while no tick was late by more than the queue`);
    else console.log(`[audio] the machine stopped the page for ${a.gap.toFixed(1)} ms (more than the queue holds): underruns not judged`);
    check(a.s.peak > 0, 'the worklet put out sound');
    check(page.errors.length === 0, `playing: no console error (${page.errors.join(' | ') || 'none'})`);
    writeFileSync(join(results, 'page.png'), await page.screenshot());
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`web checks took ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all web checks passed');
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });

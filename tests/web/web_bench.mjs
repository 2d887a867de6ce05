// Speed of the page beside the native program, on this machine (a measurement, not a test):
//   node web_bench.mjs SITE_DIR BUSY_SET_ZIP [RUNS] [FRAMES]
// prints the page's milliseconds per frame of the busy set (median of RUNS runs of FRAMES frames,
// each run in a new page), and the time from navigation to the first picture (test mode, one
// frame) and to the start screen (play mode), medians of RUNS loads with the cache off.
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { join, extname, normalize } from 'node:path';
import { Browser } from './cdp.mjs';

const [site, busy, runsArg, framesArg] = process.argv.slice(2);
const RUNS = Number(runsArg || 5);
const FRAMES = Number(framesArg || 3000);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.zip': 'application/zip', '.webmanifest': 'application/manifest+json' };
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
  if (!file.startsWith(site) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await Browser.launch();
try {
  const b64 = readFileSync(busy).toString('base64');
  const perFrame = [];
  let crc = '';
  for (let i = 0; i < RUNS; ++i) {
    const page = await browser.newPage();
    await page.goto(`${base}/index.html?test&frames=0`);
    await page.waitFor('window.vtrnTest && window.vtrnTest.frame !== undefined', 'the test page');
    await page.eval(`vtrnTest.loadSet(${JSON.stringify(b64)}, 'vtrndk.zip').frame`);
    const r = await page.eval(`vtrnTest.time(${FRAMES})`);
    perFrame.push(r.perFrame);
    crc = r.pictureCrc;
    await page.send('Page.close').catch(() => {});
  }
  console.log(`page: busy set, ${FRAMES} frames: ${median(perFrame).toFixed(3)} ms/frame median of ${RUNS} ` +
    `(${perFrame.map((x) => x.toFixed(3)).join(' ')}), frame ${FRAMES} picture ${crc}`);
  const first = [];
  const ready = [];
  for (let i = 0; i < RUNS; ++i) {
    const page = await browser.newPage();
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    await page.goto(`${base}/index.html?test&frames=1`);
    await page.waitFor('window.vtrnTest && window.vtrnTest.frame === 1', 'the first frame');
    first.push(await page.eval('window.vtrnPage.timings.firstPicture'));
    await page.goto(`${base}/index.html?set=vtrndk.zip`);
    ready.push(await page.until(() => page.eval('window.vtrnPage && window.vtrnPage.timings.firstPicture'), 'the start screen'));
    await page.send('Page.close').catch(() => {});
  }
  console.log(`page: navigation to the first frame drawn (test mode) ${median(first).toFixed(1)} ms, ` +
    `to the start screen with the set loaded ${median(ready).toFixed(1)} ms (medians of ${RUNS}, cache off)`);
} finally {
  await browser.close();
  server.close();
}

// A small DevTools protocol client for Debian's Chromium, over the pipe Chromium opens on file
// descriptors 3 and 4 (--remote-debugging-pipe): no WebSocket library, no downloaded browser.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function findChromium() {
  return process.env.CHROMIUM || '/usr/bin/chromium';
}

export class Browser {
  // Starts a headless Chromium with a new empty profile; extra: more command-line switches.
  static async launch(extra = []) {
    const profile = mkdtempSync(join(tmpdir(), 'vtrn-chromium-'));
    const args = ['--headless', '--remote-debugging-pipe', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
      `--user-data-dir=${profile}`, ...extra];
    // Chromium will not start as root without this (it turns its sandbox off: root only).
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const b = new Browser(child, profile);
    child.stderr.on('data', (d) => { b.stderr += d; });
    await b.send('Target.getTargets');
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(`${message.error.message} ${message.error.data || ''}`));
          else resolve(message.result);
        } else if (message.method) {
          for (const l of this.listeners) l(message);
        }
      }
    });
    child.on('exit', () => {
      for (const { reject } of this.waiting.values()) reject(new Error(`chromium exited\n${this.stderr.slice(-2000)}`));
      this.waiting.clear();
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  // A new tab attached to this client.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    return page;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch { /* gone */ }
    // The browser and its helper processes (its own process group, started above).
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      try { process.kill(-this.child.pid, 'SIGKILL'); } catch { this.child.kill('SIGKILL'); }
      await exited;
    } else {
      try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* all gone */ }
    }
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.errors = [];   // console errors, uncaught exceptions, failed loads
    this.loads = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.exceptionThrown') this.errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
      if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error') {
        this.errors.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
      }
      if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') this.errors.push(`${m.params.entry.text} ${m.params.entry.url || ''}`);
      if (m.method === 'Page.loadEventFired') this.loads.push(m.params.timestamp);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const before = this.loads.length;
    await this.send('Page.navigate', { url });
    await this.until(() => this.loads.length > before, 'the page loads', 20000);
  }

  async reload() {
    const before = this.loads.length;
    await this.send('Page.reload', { ignoreCache: false });
    await this.until(() => this.loads.length > before, 'the page reloads', 20000);
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  async until(test, what, ms = 20000) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await test();
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
      await new Promise((r) => setTimeout(r, 25));
    }
  }

  async waitFor(expression, what, ms) { return this.until(() => this.eval(expression), what, ms); }

  // A key pressed or released as the keyboard sends it (code: KeyboardEvent.code).
  key(type, code, key, keyCode) {
    return this.send('Input.dispatchKeyEvent', { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  // A finger on the centre of the element (selector) and off again after the given frames ran.
  async centre(selector) {
    return this.eval(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

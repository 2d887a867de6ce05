// The desktop program's menu bar as HTML menus: the tree, labels and shortcuts come from the
// program's command table (through the module); the page carries out what it can itself and hands
// the game's own commands (DIP switches, cheats) to the module. Plus the page's "웹" menu and the
// key list.
import { keyLabel } from './input.js';

// Command ids (the program's menu_ids.h).
const ID = {
  pause: 1001, reset: 1002, quit: 1003, screenshot: 1004, scaleFirst: 1101, scaleLast: 1104, fullscreen: 1105,
  rendererSoftware: 1106, rendererOpenGL: 1107, filterNearest: 1110, filterBilinear: 1111, scanOff: 1120,
  scan25: 1121, scan50: 1122, romNew: 1201, romOld: 1202, romReload: 1203, keyConfig: 1301, inputDefaults: 1302,
  padRescan: 1303, sound: 1401, saveFirst: 1601, loadFirst: 1611, selectFirst: 1621, fastForward: 1631,
  frameAdvance: 1632, rewind: 1633, pauseOnFocus: 1634, runAheadFirst: 1640, about: 1901, keysHelp: 1902,
};
// The Setting enum's values the page itself keeps (game_options.h); the rest are the module's.
const SETTING = { paused: 1, filter: 5, scanline: 6, sound: 8, rewind: 9, runAhead: 11, slot: 12, cheatsFirst: 13 };

export class Menus {
  constructor(page, actions, change, T) {
    this.page = page;
    this.actions = actions;
    this.change = change;
    this.T = T;
    this.bar = document.getElementById('menubar');
    this.capture = null;   // the input waiting for its new key
    this.items = [];
    document.addEventListener('pointerdown', (e) => { if (!this.bar.contains(e.target)) this.close(); });
  }

  // The page cannot do these (no window of its own, the release is chosen by the set).
  unavailable(id) {
    return id === ID.quit || (id >= ID.scaleFirst && id <= ID.scaleLast) || id === ID.rendererSoftware ||
      id === ID.rendererOpenGL || id === ID.romNew || id === ID.romOld || id === ID.romReload || id === ID.pauseOnFocus;
  }

  run(id) {
    const a = this.actions;
    const s = this.page.settings;
    if (id >= ID.saveFirst && id < ID.saveFirst + 10) return a.save(id - ID.saveFirst);
    if (id >= ID.loadFirst && id < ID.loadFirst + 10) return a.load(id - ID.loadFirst);
    if (id >= ID.selectFirst && id < ID.selectFirst + 10) return a.selectSlot(id - ID.selectFirst);
    if (id >= ID.runAheadFirst && id <= ID.runAheadFirst + 2) return this.change({ runAhead: id - ID.runAheadFirst });
    switch (id) {
      case ID.pause: return a.pause();
      case ID.reset: return a.reset();
      case ID.screenshot: return a.screenshot();
      case ID.fullscreen: return a.fullscreen();
      case ID.filterNearest: return this.change({ filter: 'nearest' });
      case ID.filterBilinear: return this.change({ filter: 'smooth' });
      case ID.scanOff: return this.change({ scanlines: 0 });
      case ID.scan25: return this.change({ scanlines: 25 });
      case ID.scan50: return this.change({ scanlines: 50 });
      case ID.keyConfig: return this.openKeys();
      case ID.inputDefaults: this.page.inputs.resetKeys(); return this.change({});
      case ID.padRescan: return undefined;  // pads are found when they are plugged in
      case ID.sound: return a.mute();
      case ID.fastForward: return a.fastForward();
      case ID.frameAdvance: return a.frameAdvance();
      case ID.rewind: return this.change({ rewind: !s.rewind });
      case ID.about: return this.dialog(this.T('about'), '');
      case ID.keysHelp: return this.dialog(this.T('keyList'), this.T('help'));
      default:
        if (this.page.machine.gameCommand(id)) this.change({ gameSettings: this.page.machine.settingsText() });
        return undefined;
    }
  }

  checked(item) {
    const s = this.page.settings;
    switch (item.setting) {
      case SETTING.paused: return this.page.paused;
      case SETTING.filter: return (s.filter === 'smooth' ? 1 : 0) === item.value;
      case SETTING.scanline: return s.scanlines === item.value;
      case SETTING.sound: return !s.muted;
      case SETTING.rewind: return s.rewind;
      case SETTING.runAhead: return s.runAhead === item.value;
      case SETTING.slot: return s.slot === item.value;
      default:
        return item.setting >= SETTING.cheatsFirst && this.page.machine.commandChecked(item.id, this.page.paused);
    }
  }

  // Builds the bar (again after the language changed).
  build() {
    const english = this.page.settings.language === 'en';
    const tree = this.page.machine.menuTree(english);
    tree.push({ label: this.T('web'), children: this.webMenu() });
    this.bar.textContent = '';
    this.items = [];
    for (const top of tree) {
      const menu = document.createElement('div');
      menu.className = 'menu';
      const title = document.createElement('button');
      title.className = 'menu-title';
      title.textContent = top.label;
      title.addEventListener('click', () => {
        const open = menu.classList.contains('open');
        this.close();
        if (!open) { menu.classList.add('open'); this.refresh(); }
      });
      title.addEventListener('pointerenter', () => {
        if (this.bar.querySelector('.menu.open') && !menu.classList.contains('open')) {
          this.close();
          menu.classList.add('open');
          this.refresh();
        }
      });
      menu.appendChild(title);
      menu.appendChild(this.list(top.children));
      this.bar.appendChild(menu);
    }
  }

  list(entries) {
    const ul = document.createElement('ul');
    ul.className = 'menu-list';
    for (const e of entries) {
      const li = document.createElement('li');
      if (e.separator) {
        li.className = 'separator';
      } else if (e.children) {
        li.className = 'submenu';
        li.textContent = e.label;
        li.appendChild(this.list(e.children));
      } else {
        const b = document.createElement('button');
        b.className = 'item';
        b.innerHTML = '<span class="check"></span><span class="label"></span><span class="key"></span>';
        b.querySelector('.label').textContent = e.label;
        b.querySelector('.key').textContent = e.key || '';
        const off = e.id ? this.unavailable(e.id) : false;
        b.disabled = off;
        if (off) b.title = this.T('unavailable');
        b.addEventListener('click', () => {
          this.close();
          if (e.action) e.action(); else this.run(e.id);
        });
        li.appendChild(b);
        this.items.push({ entry: e, button: b });
      }
      ul.appendChild(li);
    }
    return ul;
  }

  webMenu() {
    const T = this.T;
    const a = this.actions;
    const s = () => this.page.settings;
    const demo = ['vtrndk.zip', 'vtrnkod.zip', 'vtrntest.zip'].map((n) => ({ label: n, action: () => a.bundled(n) }));
    return [
      { label: T('openSet'), action: a.open },
      { label: T('demoSets'), children: demo },
      { separator: true },
      { label: T('exportState'), action: a.exportState },
      { label: T('importState'), action: a.importState },
      { label: T('record'), action: a.record, check: () => this.page.machine.recording() },
      { label: T('replay'), action: a.replay },
      { label: T('stopReplay'), action: a.stopReplay },
      { separator: true },
      { label: T('aspect43'), action: () => this.change({ aspect: '4:3' }), check: () => s().aspect === '4:3' },
      { label: T('aspect11'), action: () => this.change({ aspect: '1:1' }), check: () => s().aspect === '1:1' },
      { label: T('touch'), children: ['auto', 'on', 'off'].map((v) => ({
        label: T(`touch${v[0].toUpperCase()}${v.slice(1)}`), action: () => this.change({ touch: v }), check: () => s().touch === v,
      })) },
      { label: T('keys'), action: () => this.openKeys() },
      { separator: true },
      { label: T('language'), action: () => this.change({ language: s().language === 'ko' ? 'en' : 'ko' }) },
    ];
  }

  refresh() {
    for (const { entry, button } of this.items) {
      const on = entry.check ? entry.check() : entry.id ? this.checked(entry) : false;
      button.querySelector('.check').textContent = on ? '✓' : '';
    }
  }

  close() {
    for (const m of this.bar.querySelectorAll('.menu.open')) m.classList.remove('open');
  }

  dialog(title, body) {
    const box = document.getElementById('dialog');
    box.querySelector('h2').textContent = title;
    const content = box.querySelector('.content');
    content.textContent = '';
    if (typeof body === 'string') content.textContent = body; else content.appendChild(body);
    box.querySelector('button.close').textContent = this.T('close');
    box.hidden = false;
    box.querySelector('button.close').onclick = () => { box.hidden = true; this.capture = null; };
  }

  // The key list: each input with its key; a click waits for the new key.
  openKeys() {
    const inputs = this.page.inputs;
    const table = document.createElement('table');
    table.className = 'keys';
    const render = () => {
      table.textContent = '';
      for (const input of inputs.inputs) {
        const tr = document.createElement('tr');
        const name = document.createElement('td');
        name.textContent = input.label;
        const key = document.createElement('td');
        const b = document.createElement('button');
        b.textContent = this.capture === input.name ? this.T('pressKey') : keyLabel(inputs.keys[input.name]);
        b.addEventListener('click', () => { this.capture = input.name; render(); });
        key.appendChild(b);
        tr.append(name, key);
        table.appendChild(tr);
      }
    };
    this.renderKeys = render;
    render();
    const box = document.createElement('div');
    const hint = document.createElement('p');
    hint.textContent = this.T('keysHelp');
    const defaults = document.createElement('button');
    defaults.textContent = this.T('keysDefaults');
    defaults.addEventListener('click', () => { inputs.resetKeys(); this.change({}); render(); });
    box.append(hint, table, defaults);
    this.dialog(this.T('keys'), box);
  }

  // A key while the key list waits for one: it becomes the input's key (and leaves any other
  // input it drove). True when the key was taken.
  capturing(e, down) {
    if (!this.capture) return false;
    if (!down) return true;
    if (e.code !== 'Escape') {
      const keys = this.page.inputs.keys;
      for (const name of Object.keys(keys)) if (keys[name] === e.code) keys[name] = '';
      keys[this.capture] = e.code;
      this.change({});
    }
    this.capture = null;
    this.renderKeys?.();
    return true;
  }
}


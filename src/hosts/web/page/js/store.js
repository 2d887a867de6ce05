// What the page keeps in the browser: ROM sets and state slots in IndexedDB (with the time each
// slot was saved), the settings in localStorage. Nothing leaves the browser.

const DB_NAME = 'vtrn';
const SETTINGS_KEY = 'vtrn.settings';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

export class Store {
  async open() {
    if (!window.indexedDB) throw new Error('this browser keeps no files (IndexedDB is missing)');
    const r = indexedDB.open(DB_NAME, 1);
    r.onupgradeneeded = () => {
      r.result.createObjectStore('sets');
      r.result.createObjectStore('states');
    };
    this.db = await request(r);
    // Asks the browser not to clear what is kept when it runs short of space.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    return this;
  }

  async get(store, key) {
    return request(this.db.transaction(store).objectStore(store).get(key));
  }

  // Resolves once the write is complete (the transaction committed).
  put(store, key, value) {
    return new Promise((resolve, reject) => {
      const t = this.db.transaction(store, 'readwrite');
      t.objectStore(store).put(value, key);
      t.oncomplete = () => resolve();
      t.onerror = () => reject(t.error);
      t.onabort = () => reject(t.error || new Error('the browser refused to keep it'));
    });
  }

  // The ROM set the player opened last ({name, bytes}), or null.
  lastSet() { return this.get('sets', 'last'); }
  keepSet(name, bytes) { return this.put('sets', 'last', { name, bytes }); }

  // Slot n of a set: {bytes, time} or undefined.
  slot(set, n) { return this.get('states', `${set}-${n}`); }
  keepSlot(set, n, bytes) { return this.put('states', `${set}-${n}`, { bytes, time: Date.now() }); }
}

export function loadSettings(defaults) {
  try {
    const kept = JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}');
    return { ...defaults, ...kept, keys: { ...(defaults.keys || {}), ...(kept.keys || {}) } };
  } catch {
    return { ...defaults };
  }
}

export function saveSettings(settings) {
  try { localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings)); } catch { /* private mode: not kept */ }
}

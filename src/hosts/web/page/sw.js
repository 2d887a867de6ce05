// Keeps the site's own files so the page starts and plays offline after the first visit. The
// list and the cache's name (VERSION) are written by the build; an older cache goes when a new
// version takes over. Only this site's files are answered; nothing is fetched from elsewhere.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = `vtrn-${VERSION}`;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vtrn-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page itself by its path (the address may carry ?set=...), the rest as asked.
  const key = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html') ? new URL('index.html', self.registration.scope).href : e.request;
  e.respondWith(caches.open(CACHE).then((c) => c.match(key).then((hit) => hit || fetch(e.request))));
});

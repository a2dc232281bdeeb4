'use strict';
// Keeps the page, its script, its WebAssembly, its manifest and icons, so
// that after one visit the page starts and runs with no network. Each build
// has a cache of its own, named by its hash: a new build's worker fills its
// cache, takes over and drops the others.
const build = '@ELLIPSE_BUILD@';
const cacheName = `ellipse-envelope-${build}`;
const page = './';
const kept = [page, `ellipse-envelope.js?v=${build}`, `ellipse-envelope.wasm?v=${build}`, 'manifest.json',
  'icon-192.png', 'icon-480.png'];
// A network that neither answers nor fails (a classroom's captive proxy)
// gives way to the kept page after this long.
const pageWaitMs = 4000;

// The script and the WebAssembly, named by the build, are taken from the
// browser's cache when the page's own fetch just put them there; the rest
// afresh.
self.addEventListener('install', (event) => {
  const request = (url) => new Request(url, { cache: url.includes('?v=') ? 'force-cache' : 'reload' });
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(kept.map(request)))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('ellipse-envelope-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page itself from the network while there is one, so that a new build
// shows on the next visit (its script and WebAssembly are named by its hash,
// so they are never this build's kept ones); the kept page when there is
// none, or the server answers with an error. Everything else from the cache
// first.
async function openPage(request) {
  const network = fetch(request, { cache: 'no-cache' }).then((response) => (response.ok ? response : null), () => null);
  const late = new Promise((resolve) => setTimeout(() => resolve(null), pageWaitMs));
  const answer = await Promise.race([network, late]);
  if (answer) return answer;
  return (await caches.match(page, { cacheName })) || (await network) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(openPage(request));
    return;
  }
  event.respondWith(caches.match(request, { cacheName }).then((response) => response || fetch(request)));
});

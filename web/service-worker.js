// Keeps the page's files so that the game loads and plays without a network after one visit.
//
// Every release has a cache of its own, named by its version and a digest of its files (the
// build writes both in below). A release's files are fetched together when its worker installs,
// and a page is answered only from its release's cache: the page and everything it loads come
// from one release. A new release's worker waits until the open pages have everything they need
// (a page that has drawn its first screen asks for nothing more; see marrowen-page.js), then
// takes over and deletes the caches of the releases before it.
const kRelease = '@MARROWEN_RELEASE@';
const kFiles = '@MARROWEN_SITE_FILES@'.split(' ');
const kCachePrefix = 'marrowen-';
const kCache = `${kCachePrefix}${kRelease}`;

// The release's cache, opened once while the worker runs (a page asks for a dozen files at once).
let opened = null;
const keptFiles = () => {
  opened ??= caches.open(kCache);
  return opened;
};

// The files as addresses inside the worker's scope (the site's folder).
const address = (file) => new URL(file, self.registration.scope).href;

self.addEventListener('install', (event) => {
  // `no-cache`: each file as the server has it now, never an older release's file that an HTTP
  // cache still holds (a file the page has just loaded comes back as unchanged, not again).
  // addAll keeps all of them or none.
  event.waitUntil(caches.open(kCache).then(
      (cache) => cache.addAll(kFiles.map((file) => new Request(address(file), {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
          .map((name) => caches.delete(name)))));
});

// A page that has loaded everything asks the waiting worker to take over. With other windows
// of the game open, one of them may still be loading the older release's files, so the new
// worker keeps waiting until a page asks alone.
self.addEventListener('message', (event) => {
  if (event.data !== 'take-over') return;
  event.waitUntil(self.clients.matchAll({type: 'window', includeUncontrolled: true})
      .then((windows) => {
        if (windows.length <= 1) return self.skipWaiting();
        return undefined;
      }));
});

self.addEventListener('fetch', (event) => {
  const {request} = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // Any address of the page (with its options after the ?) is the page itself.
  const kept = request.mode === 'navigate' ? keptFiles().then((cache) => cache.match(address('index.html')))
                                            : keptFiles().then((cache) => cache.match(request));
  event.respondWith(kept.then((response) => response ?? fetch(request)));
});

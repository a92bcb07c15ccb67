// Keeps the page's files so that the game loads and plays without a network after one visit.
//
// Every release has a cache of its own, named by its version and a digest of its files (the
// build writes both in below, with each file's own digest). A release's files are fetched
// together when its worker installs and kept only if every one is the file that release was
// built with, and a page is answered only from its release's cache: the page and everything it
// loads come from one release. A new release's worker waits until the open pages have everything
// they need (a page that has drawn its first screen asks for nothing more; see marrowen-page.js),
// then takes over and deletes the caches of the releases before it.
const kRelease = '@MARROWEN_RELEASE@';
// "name=SHA-256" for every file kept.
const kFiles = '@MARROWEN_SITE_FILES@'.split(' ').map((entry) => entry.split('='));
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

const hex = (bytes) =>
  [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, '0')).join('');

// Every file of the release, as the server has it now (`no-cache`: never an older release's file
// that an HTTP cache still holds; a file the page has just loaded comes back as unchanged). A
// server caught between two releases gives some files of the other one: then none is kept, and
// the browser tries again on a later visit.
async function fetchRelease() {
  // The server's own answers are kept (the browser keeps its compiled scripts beside them), each
  // once a copy of it has been checked.
  const files = await Promise.all(kFiles.map(async ([file, digest]) => {
    const response = await fetch(new Request(address(file), {cache: 'no-cache'}));
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    const bytes = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) {
      throw new Error(`${file} is not this release's`);
    }
    return [file, response];
  }));
  const cache = await keptFiles();
  await Promise.all(files.map(([file, response]) => cache.put(address(file), response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchRelease());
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

// Keeps the page's files so that the game loads and plays without a network after one visit.
//
// Every file of the site but the page (index.html), the app's manifest and this worker is named by
// its content, and the page asks for those names only: a page and everything it loads are of one
// release whichever worker answers, and a file kept for one release is right for every release
// that names it. Each release has a cache of its own with the files below (the build writes in the
// release's name and its files, each with its SHA-256). A new release's worker keeps its files
// and takes over as soon as the browser lets it; it answers the page from its own release, and any
// other file from whichever cache holds that name. An older release's cache is deleted once no
// page of that release is open. From the moment a worker answers a page until the page closes, a
// shared lock of the browser's stands for it: the worker's, named by its release, until the page
// holds its own, named by its script (see marrowen-page.js) for as long as it is open. The browser
// lets a lock go with the page or the worker that holds it, and lets a new worker take over only
// once the worker before it has no event still open, which a lock held for a page keeps open: a
// page still loading is answered by one worker throughout.
const kRelease = '@MARROWEN_RELEASE@';
// [name, SHA-256] of every file kept.
const kFiles = '@MARROWEN_SITE_FILES@'.split(' ').map((entry) => entry.split('='));
const kCachePrefix = 'marrowen-';
const kCache = `${kCachePrefix}${kRelease}`;
// The lock a page holds while it is open: this prefix and the address of its script.
const kPageLock = 'marrowen-page ';
// The lock a worker holds for a page it has answered until the page holds its own: this prefix
// and the name of the release's cache.
const kReleaseLock = 'marrowen-release ';

// The files as addresses inside the worker's scope (the site's folder).
const address = (file) => new URL(file, self.registration.scope).href;
const kPage = address('index.html');
// The page is the scope's address and index.html, with any options after the ?.
const isPage = (url) => {
  const bare = url.split(/[?#]/)[0];
  return bare === self.registration.scope || bare === kPage;
};

const hex = (bytes) =>
  [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, '0')).join('');

// `response` if it is the file with this digest, else null.
async function checked(response, digest) {
  if (!response?.ok) return null;
  const bytes = await response.clone().arrayBuffer();
  return hex(await crypto.subtle.digest('SHA-256', bytes)) === digest ? response : null;
}

const ourCaches = async () =>
  (await caches.keys()).filter((name) => name.startsWith(kCachePrefix));

// A file of the release: a copy that another release's cache holds, the copy the browser's HTTP
// cache has (a first visit has just loaded every file: a file named by its content may be used
// however old), or the server's. The page and the manifest keep their names from release to
// release, so a copy of another release fails the check and the server is asked; if it has
// another release too (a server caught between two), the release is not kept, and the browser
// tries again on a later visit.
async function releaseFile(url, digest) {
  for (const name of await ourCaches()) {
    const kept = await checked(await (await caches.open(name)).match(url), digest);
    if (kept) return kept;
  }
  // The browser keeps the page under the address it was loaded by: an open window's, with its
  // options, or the site's own.
  const addresses = [url];
  if (url === kPage) {
    const windows = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
    addresses.unshift(...windows.map((window) => window.url).filter(isPage),
                      self.registration.scope);
  }
  for (const at of new Set(addresses)) {
    const cached = await checked(await fetch(new Request(at, {cache: 'force-cache'})), digest);
    if (cached) return cached;
  }
  const fetched = await checked(await fetch(new Request(url, {cache: 'no-cache'})), digest);
  if (fetched) return fetched;
  throw new Error(`${url} is not this release's`);
}

async function keepRelease() {
  const cache = await caches.open(kCache);
  try {
    await Promise.all(kFiles.map(async ([file, digest]) => {
      const url = address(file);
      if (await cache.match(url)) return;
      await cache.put(url, await releaseFile(url, digest));
    }));
  } catch (error) {
    // A cache of this release is whole or not there.
    await caches.delete(kCache);
    throw error;
  }
}

// Deletes the caches that no open page needs: those that no lock names, either by the cache's
// name or by a page's script that the cache holds. Run by the newest worker only (a cache that a
// newer one is filling is not an older release's). A browser without locks keeps every release's
// files.
async function dropUnneededReleases() {
  if (!navigator.locks) return;
  const [names, {held, pending}] = await Promise.all([ourCaches(), navigator.locks.query()]);
  const {active, installing, waiting} = self.registration;
  if ((self.serviceWorker && active !== self.serviceWorker) || installing || waiting) return;
  const locks = [...held, ...pending].map((lock) => lock.name);
  const needed = new Set([kCache]);
  const scripts = [];
  for (const lock of locks) {
    if (lock.startsWith(kReleaseLock)) needed.add(lock.slice(kReleaseLock.length));
    if (lock.startsWith(kPageLock)) scripts.push(lock.slice(kPageLock.length));
  }
  for (const name of names) {
    const cache = await caches.open(name);
    for (const script of scripts) {
      if (await cache.match(script)) needed.add(name);
    }
  }
  await Promise.all(names.filter((name) => !needed.has(name)).map((name) => caches.delete(name)));
}

// The pages this worker answered that do not hold their own lock yet, by their client's id: the
// lock this worker holds for each is let go once it does.
const answeredPages = new Map();

function holdForPage(event) {
  const id = event.resultingClientId;
  if (!id || !navigator.locks) return;
  const untilHeld = () => new Promise((held) => answeredPages.set(id, held));
  event.waitUntil(navigator.locks.request(`${kReleaseLock}${kCache}`, {mode: 'shared'}, untilHeld));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepRelease().then(() => self.skipWaiting()));
});

// The workers of earlier releases kept a list of the pages still loading under this name.
const kFormerList = 'marrowen:loading';

self.addEventListener('activate', (event) => {
  event.waitUntil(Promise.all([caches.delete(kFormerList), dropUnneededReleases()]));
});

// A page that holds its lock says so.
self.addEventListener('message', (event) => {
  if (event.data !== 'page-held' || !event.source) return;
  answeredPages.get(event.source.id)?.();
  answeredPages.delete(event.source.id);
  event.waitUntil(dropUnneededReleases());
});

// The page from this release; any other file by its name from any release's cache (this
// release's first), else from the server.
async function answer(request) {
  const own = await caches.open(kCache);
  if (request.mode === 'navigate') return (await own.match(kPage)) ?? fetch(request);
  const kept = await own.match(request);
  if (kept) return kept;
  for (const name of await ourCaches()) {
    const other = await (await caches.open(name)).match(request);
    if (other) return other;
  }
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const {request} = event;
  if (request.method !== 'GET') return;
  if (new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate' && !isPage(request.url)) return;
  if (request.mode === 'navigate') holdForPage(event);
  event.respondWith(answer(request));
});

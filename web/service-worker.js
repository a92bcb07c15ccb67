// Keeps the page's files so that the game loads and plays without a network after one visit.
//
// Every release has a cache of its own, named by its version and a digest of its files (the
// build writes both in below, with each file's own digest). A release's files are fetched
// together when its worker installs and kept only if every one is the file that release was
// built with, and a page is answered only from the cache of the release that gave it its
// document: the page and everything it loads come from one release, even when a newer worker
// takes over while it loads. A new release's worker waits until the open pages have everything
// they need (a page whose game waits for its first line asks for nothing more and says so; see
// marrowen-page.js), then takes over and deletes the caches of the releases before it that no
// page still loading needs.
const kRelease = '@MARROWEN_RELEASE@';
// "name=SHA-256" for every file kept.
const kFiles = '@MARROWEN_SITE_FILES@'.split(' ').map((entry) => entry.split('='));
const kCachePrefix = 'marrowen-';
const kCache = `${kCachePrefix}${kRelease}`;
// The pages still loading, shared by the workers of every release: for each, the cache its
// document came from and when. The entry is made as the page is answered and removed when
// the page says it has loaded. A page that has just been answered may not be among the
// browser's windows yet, so an entry of a page not found stands for one on its way for a while.
const kLoading = 'marrowen:loading';
const kOnItsWayMs = 30000;

// A cache opened once while the worker runs (a page asks for a dozen files at once).
const openedOnce = (name) => {
  let opened = null;
  return () => {
    opened ??= caches.open(name);
    return opened;
  };
};
// The release's files, and the pages still loading.
const keptFiles = openedOnce(kCache);
const loadingList = openedOnce(kLoading);
// The pages this worker gave their document to while it has run: their files are this
// release's, with no need to look up their entries.
const ownPages = new Set();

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

// Where a page's entry is kept, by the browser's id of the page.
const loadingEntry = (id) => address(`loading-page/${encodeURIComponent(id)}`);
const loadingId = (url) => decodeURIComponent(url.slice(address('loading-page/').length));
// A page's entry, {cache, since}, or null where there is none or it cannot be read.
const readEntry = async (request) =>
  (await (await loadingList()).match(request))?.json().catch(() => null) ?? null;

// The pages still loading (or on their way), other than `except`: [{id, cache}]. The entries of
// pages gone are dropped.
async function loadingPages(except) {
  const loading = await loadingList();
  const pages = [];
  for (const request of await loading.keys()) {
    const id = loadingId(request.url);
    if (id === except) continue;
    const entry = await readEntry(request);
    const open = entry !== null && (await self.clients.get(id)) !== undefined;
    if (open || (entry !== null && Date.now() - entry.since < kOnItsWayMs)) {
      pages.push({id, cache: entry.cache});
    } else {
      await loading.delete(request);
    }
  }
  return pages;
}

// Deletes the caches of older releases, except those of pages still loading: run by the newest
// worker, when it takes over and when a page has loaded.
async function dropOlderReleases() {
  const needed = new Set([kCache, ...(await loadingPages(null)).map((page) => page.cache)]);
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.startsWith(kCachePrefix) && !needed.has(name))
      .map((name) => caches.delete(name)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchRelease());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOlderReleases());
});

// A page that has loaded everything says so to its worker ('loaded') and to a waiting one
// ('take-over'): it no longer needs its release's files. A waiting worker then takes over unless
// another page is still loading (the pages that have loaded ask for nothing more and play on).
self.addEventListener('message', (event) => {
  if (!event.source || (event.data !== 'loaded' && event.data !== 'take-over')) return;
  const {id} = event.source;
  ownPages.delete(id);
  event.waitUntil((async () => {
    await (await loadingList()).delete(loadingEntry(id));
    if (event.data === 'take-over') {
      // Not awaited: the browser may hold the take-over until this event has ended.
      if ((await loadingPages(id)).length === 0) self.skipWaiting();
    } else if (!self.registration.installing && !self.registration.waiting) {
      // Only the newest worker drops caches (a newer one's is not an older release's); the
      // caches kept for the pages that were loading when it took over go now.
      await dropOlderReleases();
    }
  })());
});

// The page itself, from this release, noted as loading. With a newer worker waiting or
// installing, the note is written before the page is answered; without one, beside it (a worker
// that begins to install now fetches and checks every file before it can take over, long after
// the note is written).
async function answerPage(event) {
  const id = event.resultingClientId;
  // A note that cannot be written (the browser's storage full) leaves the page answered.
  const note = (async () => {
    if (!id) return;
    ownPages.add(id);
    await (await loadingList()).put(
        loadingEntry(id), new Response(JSON.stringify({cache: kCache, since: Date.now()})));
  })().catch(() => {});
  event.waitUntil(note);
  const newer = self.registration.waiting || self.registration.installing;
  const [page] = await Promise.all([keptFiles().then((cache) => cache.match(address('index.html'))),
                                    newer ? note : null]);
  return page ?? fetch(event.request);
}

// A file of a page: from the cache of the release that gave the page its document while it is
// loading, else from this release's.
async function answerFile(event) {
  const id = event.clientId;
  let cache = await keptFiles();
  if (id && !ownPages.has(id)) {
    const name = (await readEntry(loadingEntry(id)))?.cache;
    if (name && name !== kCache) cache = (await caches.has(name)) ? await caches.open(name) : null;
  }
  return (await cache?.match(event.request)) ?? fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  const {request} = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // Any address of the page (with its options after the ?) is the page itself.
  event.respondWith(request.mode === 'navigate' ? answerPage(event) : answerFile(event));
});

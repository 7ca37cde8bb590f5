// Offline use (a hobbyist at the field): every file of the site is kept at
// install and served from the cache first; a new build brings a new list
// (scripts/build-web writes its version into FILES_VERSION) and the old
// cache goes.
const FILES_VERSION = "dev";
const CACHE = `servo-programmer-${FILES_VERSION}`;
const FILES = [
  "./", "index.html", "servo_core.js", "servo_core.wasm",
  "manifest.webmanifest", "app-icon.svg", "app-icon-96.png", "app-icon-192.png", "app-icon-512.png",
  "conn.png", "noconn.png", "sample-sim-k3.sfw",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});

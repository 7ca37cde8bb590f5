// A small static server for the built site, on 127.0.0.1 only (WebHID
// needs a secure context; localhost is one). Used by scripts/serve-web and
// by the browser tests. The site is plain files: any web server will do.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".sfw": "application/octet-stream",
  ".svo": "application/octet-stream",
};

// Serves root (and extra folders under their prefixes) on a free port when
// port is 0, with any further response headers. Resolves with the server
// and its address.
export async function serve(root, { port = 0, extra = {}, headers = {} } = {}) {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      let dir = base;
      for (const [prefix, folder] of Object.entries(extra))
        if (path.startsWith(prefix)) {
          dir = resolve(folder);
          path = path.slice(prefix.length - 1);
        }
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(dir, path));
      if (file !== dir && !file.startsWith(dir + sep)) throw new Error("outside");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const body = await readFile(file);
      res.writeHead(200, {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-cache",
        ...headers,
      });
      res.end(body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
    }
  });
  await new Promise((ok) => server.listen(port, "127.0.0.1", ok));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] ?? "build-web/site";
  const port = Number(process.argv[3] ?? 8080);
  const { url } = await serve(root, { port });
  console.log(`Serving ${root} at ${url} (Ctrl-C ends it)`);
}

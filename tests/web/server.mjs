// A static server for build/web on 127.0.0.1, as a web host would serve it:
// the right types (application/wasm streams while it downloads) and gzip.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

export function startServer(root, port = 0) {
  const packed = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, "");
    if (file.endsWith("/")) file += "index.html";
    const full = path.join(root, file);
    if (!full.startsWith(path.resolve(root)) || !fs.existsSync(full) || fs.statSync(full).isDirectory()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    const type = TYPES[path.extname(full)] || "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-cache" };
    const body = fs.readFileSync(full);
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      const key = full + ":" + fs.statSync(full).mtimeMs;
      if (!packed.has(key)) packed.set(key, zlib.gzipSync(body, { level: 9 }));
      headers["Content-Encoding"] = "gzip";
      res.writeHead(200, headers);
      res.end(packed.get(key));
    } else {
      res.writeHead(200, headers);
      res.end(body);
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

// node tests/web/server.mjs DIR [PORT]: make web-serve.
if (import.meta.url === `file://${process.argv[1]}`) {
  const root = path.resolve(process.argv[2] || "build/web");
  const port = Number(process.argv[3] || 8080);
  const { url } = await startServer(root, port);
  console.log(`Broadside is served at ${url} (Ctrl+C stops it)`);
}

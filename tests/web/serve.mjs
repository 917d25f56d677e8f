// Serves the web build's page on loopback, for playing it (scripts/play --web) and for the
// browser tests. Only the page's own files are served, with the MIME type each needs (a browser
// compiles .wasm while it downloads only when it comes as application/wasm).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
};

// Starts serving `root` on 127.0.0.1 (port 0: any free port). Resolves to { server, url }.
export function servePage(root, { port = 0, host = '127.0.0.1', log = () => {} } = {}) {
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path === '/') path = '/ricochet-paint.html';
    const name = normalize(path).replace(/^\/+/, '');
    const type = TYPES[extname(name)];
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (!type || name.includes('/') || name.startsWith('.')) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(join(root, name));
      // The service worker keeps the files for offline play; the browser's own cache need not.
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
      response.end(request.method === 'HEAD' ? undefined : body);
      log(`${request.method} ${path} 200`);
    } catch {
      response.writeHead(404).end();
      log(`${request.method} ${path} 404`);
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolve({ server, url: `http://${host}:${address.port}/` });
    });
  });
}

// node tests/web/serve.mjs FOLDER [PORT]
if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const root = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  const { url } = await servePage(root, { port });
  console.log(`Ricochet Paint is served at ${url} (Ctrl-C stops it)`);
}

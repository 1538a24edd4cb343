// A small static file server for the page, on 127.0.0.1 only.
// As a program: node serve.mjs DIR [PORT] serves DIR and prints the address.
// A request it cannot serve gets its answer (400 for an address it cannot decode, 404 for a
// file that is not there) and the server goes on serving.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function answer(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  response.end(text + '\n');
}

// The file a request names inside root, null when its address cannot be decoded, undefined
// when no such file is there.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  const file = normalize(join(root, path === '/' ? 'index.html' : path));
  try {
    if ((file === root || file.startsWith(root + sep)) && statSync(file).isFile()) return file;
  } catch {
    // not there: undefined below
  }
  return undefined;
}

// Resolves with { server, url } once listening; port 0 takes a free one.
export function servePage(directory, port = 0) {
  const root = resolve(directory);
  const server = createServer((request, response) => {
    const file = fileFor(root, request.url);
    if (file === null) {
      answer(response, 400, 'bad request: the address cannot be decoded');
      return;
    }
    if (file === undefined) {
      answer(response, 404, 'not found');
      return;
    }
    const stream = createReadStream(file);
    stream.once('open', () => {
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      stream.pipe(response);
    });
    // Gone or unreadable since it was found: the request fails, the server does not.
    stream.once('error', () => {
      if (response.headersSent) response.destroy();
      else answer(response, 404, 'not found');
    });
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [directory, port] = process.argv.slice(2);
  if (!directory) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    statSync(join(directory, 'index.html'));
  } catch {
    console.error(`serve.mjs: no page in ${directory} (no index.html)`);
    process.exit(1);
  }
  servePage(directory, Number(port ?? 8080)).then(
    ({ url }) => console.log(`Brakkel is served at ${url} (Ctrl+C stops the server)`),
    (error) => {
      console.error(`serve.mjs: cannot serve on 127.0.0.1:${port ?? 8080}: ${error.message}`);
      process.exit(1);
    });
}

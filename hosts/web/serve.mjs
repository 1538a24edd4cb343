// A small static file server for the page, on 127.0.0.1 only.
// As a program: node serve.mjs DIR [PORT] serves DIR and prints the address.
// A request it cannot serve gets its answer (400 for an address it cannot decode, 404 for a
// file that is not there, or that lies outside DIR once its links are followed) and the
// server goes on serving. A client that goes away takes its file with it, and one that sends
// its headers too slowly is dropped.
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';
import { pathToFileURL } from 'node:url';

// Long enough for any browser on a slow machine, short enough that a few hundred clients
// that dribble their headers cannot hold the server's descriptors for long.
const TIMEOUTS = {
  headersTimeout: 10_000,
  requestTimeout: 30_000,
  keepAliveTimeout: 5_000,
  // How often the server looks for requests past those times (Node's own is 30 s).
  connectionsCheckingInterval: 1_000,
};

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

function inside(root, path) {
  return path === root || path.startsWith(root + sep);
}

// The file a request names inside root, null when its address cannot be decoded, undefined
// when no such file is there. root is a real path; the file counts only when its own real
// path, its links followed, is inside root as well.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  const file = normalize(join(root, path === '/' ? 'index.html' : path));
  if (!inside(root, file)) return undefined;
  try {
    const real = realpathSync(file);
    if (inside(root, real) && statSync(real).isFile()) return real;
  } catch {
    // not there: undefined below
  }
  return undefined;
}

// Resolves with { server, url } once listening; port 0 takes a free one. options may set
// the server's timeouts (headersTimeout, requestTimeout, keepAliveTimeout, in ms, and
// connectionsCheckingInterval), for the tests.
export function servePage(directory, port = 0, options = {}) {
  const timeouts = { ...TIMEOUTS, ...options };
  let root;
  try {
    root = realpathSync(resolve(directory));
  } catch (error) {
    return Promise.reject(error);
  }
  const server = createServer({
    headersTimeout: timeouts.headersTimeout,
    requestTimeout: timeouts.requestTimeout,
    connectionsCheckingInterval: timeouts.connectionsCheckingInterval,
  }, (request, response) => {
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
    // A client gone before the file was open, or in the middle of it: the file is closed.
    response.once('close', () => stream.destroy());
    stream.once('open', () => {
      if (stream.destroyed) return;
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      pipeline(stream, response, () => {
        // A client that went away is no failure of the server's; pipeline has closed both.
      });
    });
    // Gone or unreadable since it was found: the request fails, the server does not.
    stream.once('error', () => {
      if (response.headersSent) response.destroy();
      else answer(response, 404, 'not found');
    });
  });
  server.keepAliveTimeout = timeouts.keepAliveTimeout;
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

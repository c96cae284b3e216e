// A folder served on 127.0.0.1 at a port of the system's choosing, each request kept: what
// the page's test and the page's benchmark load it from.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};

// Answers {origin, asked, close}: asked holds each request's path, in order.
export async function serve(folder) {
  const asked = [];
  const server = http.createServer((req, res) => {
    const url = req.url.split('?')[0];
    asked.push(req.url);
    const name = path.join(folder, path.normalize(decodeURIComponent(url === '/' ? '/index.html' : url)));
    fs.readFile(name, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
      res.end(data);
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {origin: `http://127.0.0.1:${server.address().port}`, asked, close: () => server.close()};
}

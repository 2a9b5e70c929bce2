// A stand-in for the project's web site: answers the paths in `files` (a map
// from path to bytes or text; a number is answered as that HTTP status, a
// function answers for itself with (req, res)) and
// remembers every request.
import http from 'node:http';

export async function fakeSite(files = {}) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    requests.push({ path: url.pathname.slice(1), query: url.searchParams, headers: req.headers });
    const body = files[url.pathname.slice(1)];
    if (typeof body === 'function') return body(req, res);
    if (body === undefined || typeof body === 'number') {
      res.writeHead(body || 404);
      return res.end();
    }
    res.writeHead(200);
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    files,
    requests,
    base: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => server.close(r)),
  };
}

// The companion's server as the page meets it: a GET on a kept-alive
// connection, the page's time to first byte and its bytes on the wire, and
// resident memory. Starts the built companion in a fresh home.
// Usage: tests/isolated.sh node bench/server-bench.mjs [requests]
import http from 'node:http';
import path from 'node:path';
import { HOST, put, rss, startCompanion, tempHome } from '../tests/companion/harness.mjs';

const n = Number(process.argv[2] || 500);
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    let first = 0n;
    const req = http.get({ host: '127.0.0.1', port: 47819, path, agent, headers: { Host: HOST, 'X-CK': '1', ...headers } }, (res) => {
      let bytes = 0;
      res.once('data', () => { first = process.hrtime.bigint(); });
      res.on('data', (d) => { bytes += d.length; });
      res.on('end', () => resolve({ ttfb: Number(first - t0) / 1e6, total: Number(process.hrtime.bigint() - t0) / 1e6, bytes }));
    });
    req.on('error', reject);
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// One character in a Steam cloud save folder, for /api/read.
const home = tempHome();
put(path.join(home, '.local/share/Steam/userdata/1/219990/remote/save/main/_Bench/player.gdc'), Buffer.alloc(20000, 7));
const c = await startCompanion({ home });
const start = rss(c.proc);
const pings = [];
await get('/api/ping');
for (let i = 0; i < n; i++) pings.push((await get('/api/ping')).total);
const reads = [];
for (let i = 0; i < n; i++) reads.push((await get('/api/read?root=saves&p=main/_Bench/player.gdc')).total);
const pages = [];
for (let i = 0; i < 50; i++) pages.push(await get('/', { 'Accept-Encoding': 'gzip, deflate, br, zstd' }));
const plain = await get('/');
console.log(`kept-alive GET /api/ping   median ${median(pings).toFixed(3)} ms   (goal < 1 ms)`);
console.log(`kept-alive GET /api/read   median ${median(reads).toFixed(3)} ms   (a 20 KB save; goal < 1 ms)`);
console.log(`page time to first byte    median ${median(pages.map((p) => p.ttfb)).toFixed(3)} ms`);
console.log(`page bytes on the wire     ${pages[0].bytes} gzip, ${plain.bytes} plain`);
console.log(`companion RSS              ${(start / 1048576).toFixed(1)} MB after start, ${(rss(c.proc) / 1048576).toFixed(1)} MB after the run (goal < 15 MB)`);
agent.destroy();
await c.stop();

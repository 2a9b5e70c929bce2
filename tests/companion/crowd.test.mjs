// The server under a crowd that a hostile page or neighbour can raise: refused
// requests and requests without the page's header end their connection, and
// neither idle kept-alive connections nor slow request heads keep a new
// connection waiting. Waits and memory are reported as diagnostics.
import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { HOST, PORT, rawExchange, request, rss, SANITIZED, slowHeads, startCompanion, waitFor } from './harness.mjs';

const API = `Host: ${HOST}\r\nX-CK: 1\r\n`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `n` clients each sending `head` every `every` ms on a kept-alive connection,
// opening a new one whenever the server ended theirs, as a browser would.
function crowd(n, head, every) {
  const socks = Array(n).fill(null);
  let answers = 0;
  const ask = (i) => {
    if (!socks[i] || socks[i].destroyed) {
      socks[i] = net.connect(PORT, '127.0.0.1');
      socks[i].on('data', (d) => { answers += (d.toString('latin1').match(/^HTTP\/1\.1 /gm) || []).length; });
      socks[i].on('error', () => {});
      socks[i].on('end', () => socks[i]?.destroy());
    }
    socks[i].write(head);
  };
  socks.forEach((_, i) => ask(i));
  const timer = setInterval(() => socks.forEach((_, i) => ask(i)), every);
  return {
    answers: () => answers,
    stop() { clearInterval(timer); socks.forEach((s) => s?.destroy()); },
  };
}

// Fresh connections asking /api/ping once a second for `ms`, through the
// crowd's rounds: their waits.
async function freshWaits(ms) {
  const waits = [];
  for (const end = Date.now() + ms; Date.now() < end; await sleep(1000)) {
    const t = Date.now();
    const r = await request('/api/ping');
    assert.equal(r.body, 'ok');
    waits.push(Date.now() - t);
  }
  return waits;
}

describe('a crowd of connections', () => {
  let c;
  before(async () => { c = await startCompanion(); });
  after(async () => { await c.stop(); });

  test('refused requests and requests without X-CK end their connection; the page keeps its own', async () => {
    const cases = [
      ['refused by the guard', `GET /api/info HTTP/1.1\r\nHost: ${HOST}\r\n\r\n`, 403, true],
      ['another host', `GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n`, 403, true],
      ['refused by the route', `GET /api/quit HTTP/1.1\r\n${API}\r\n`, 405, true],
      ['an asset', `GET /favicon.ico HTTP/1.1\r\nHost: ${HOST}\r\n\r\n`, null, true],
      ['the page', `GET / HTTP/1.1\r\nHost: ${HOST}\r\n\r\n`, 200, true],
      ['the page\'s API request', `GET /api/ping HTTP/1.1\r\n${API}\r\n`, 200, false],
    ];
    for (const [name, head, status, closes] of cases) {
      // The same request twice on one connection: a closed one answers once.
      // A connection kept open shows by its second answer.
      const r = await rawExchange([head, 200, head], { wait: 1500, until: (t) => t.match(/HTTP\/1\.1 \d{3} /g)?.length === 2 });
      if (status) assert.equal(r.status, status, name);
      assert.equal(r.closed, closes, name);
      assert.equal(r.text.match(/HTTP\/1\.1 \d{3} /g).length, closes ? 1 : 2, name);
    }
  });

  // Twelve connections asking for an asset every 4 s, as a page elsewhere can
  // with image requests, once held every worker for good.
  test('twelve connections asking for /favicon.ico every 4 s leave new connections served', async (t) => {
    const attack = crowd(12, `GET /favicon.ico HTTP/1.1\r\nHost: ${HOST}\r\n\r\n`, 4000);
    await waitFor(() => attack.answers() >= 12);  // every one of them served once
    const waits = await freshWaits(9000);
    attack.stop();
    t.diagnostic(`waits ${waits.join(' ')} ms, ${attack.answers()} attack answers, rss ${(rss(c.proc) / 2 ** 20).toFixed(1)} MiB`);
    assert.ok(Math.max(...waits) < 2000, `waits ${waits}`);
  });

  // The same with the page's header, as a local program could: more idle
  // kept-alive connections than workers, each asking every 4 s.
  test('kept-alive connections idle between requests give way to new ones', async (t) => {
    const attack = crowd(200, `GET /api/ping HTTP/1.1\r\n${API}\r\n`, 4000);
    await waitFor(() => attack.answers() >= 200);  // every one of them served once, and now idle
    const waits = await freshWaits(9000);
    const memory = rss(c.proc);
    attack.stop();
    t.diagnostic(`waits ${waits.join(' ')} ms, ${attack.answers()} attack answers, rss ${(memory / 2 ** 20).toFixed(1)} MiB`);
    assert.ok(Math.max(...waits) < 2000, `waits ${waits}`);
    if (!SANITIZED) assert.ok(memory < 64 * 2 ** 20, `resident memory ${memory}`);
  });

  test('64 slow request heads leave new connections served', async (t) => {
    const slow = slowHeads(64, 500);
    await waitFor(() => slow.open() === 64);
    const waits = await freshWaits(12000);
    const memory = rss(c.proc);
    await slow.stop();
    t.diagnostic(`waits ${waits.join(' ')} ms, rss ${(memory / 2 ** 20).toFixed(1)} MiB`);
    assert.ok(Math.max(...waits) < 2000, `waits ${waits}`);
    if (!SANITIZED) assert.ok(memory < 64 * 2 ** 20, `resident memory ${memory}`);
  });
});

// Busy, slow and idle connections: a browser's burst of kept-alive
// connections is served whole, a request head trickling in is cut off at its
// deadline, and while such connections hold the server the page's own kept-
// alive connection is still answered.
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { HOST, PORT, rawExchange, startCompanion, waitFor } from './harness.mjs';

// One byte of a request head every `every` ms, `n` times.
const trickle = (n, every) => ['G', ...Array.from({ length: n }, () => [every, 'E']).flat()];

describe('slow connections', () => {
  let c;
  before(async () => { c = await startCompanion(); });
  after(async () => { await c.stop(); });

  test('six kept-alive connections opened at once, as a browser opens them, are all answered', async () => {
    // Each keeps asking, so none ever lets its worker go.
    const answers = Array(6).fill(0);
    const socks = answers.map((_, i) => {
      const s = net.connect(PORT, '127.0.0.1');
      s.on('data', (d) => { answers[i] += (d.toString('latin1').match(/^HTTP\/1\.1 200 /gm) || []).length; });
      return s;
    });
    const ask = () => socks.forEach((s) => s.write(`GET /api/ping HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\n\r\n`));
    ask();
    const timer = setInterval(ask, 200);
    try {
      await waitFor(() => answers.every((n) => n >= 5), { timeout: 10000 });
    } catch {
      assert.fail(`answers per connection: ${answers.join(' ')}`);
    } finally {
      clearInterval(timer);
      socks.forEach((s) => s.destroy());
    }
  });

  test('a request head trickling in is cut off at its deadline', async () => {
    // 60 bytes half a second apart would take 30 s; the head has 10.
    const started = Date.now();
    const r = await rawExchange(trickle(60, 500), { wait: 25000 });
    assert.ok(r.closed, 'the server ended the connection');
    assert.ok(Date.now() - started < 25000);
  });

  test('while slow connections hold the server, the page keeps its answers', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const ping = () => new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port: 47819, path: '/api/ping', agent, headers: { Host: HOST, 'X-CK': '1' } }, (res) => {
        let body = '';
        res.on('data', (d) => { body += d; });
        res.on('end', () => resolve(body));
      }).on('error', reject);
    });
    assert.equal(await ping(), 'ok');  // the page's connection, opened first
    const slow = Array.from({ length: 40 }, () => rawExchange(trickle(16, 500), { wait: 12000 }));
    for (let i = 0; i < 8; i++) {
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal(await ping(), 'ok', `ping ${i} during the slow connections`);
    }
    await Promise.all(slow);
    agent.destroy();
  });
});

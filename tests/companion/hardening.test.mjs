// The server under requests that a hostile neighbour would send: what arrives
// before the guard stays bounded in memory, bodies are judged by what was
// read, and refused requests end their connection.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { HOST, rawExchange, request, rss, SANITIZED, startCompanion } from './harness.mjs';

const MiB = 1024 * 1024;
const API = `Host: ${HOST}\r\nX-CK: 1\r\n`;

// A whole reply has arrived: its head and as many body bytes as it announced.
function whole(t) {
  const end = t.indexOf('\r\n\r\n');
  if (end < 0) return false;
  const len = t.slice(0, end).match(/\r\ncontent-length: (\d+)/i);
  return t.length - end - 4 >= (len ? Number(len[1]) : 0);
}

describe('hardening of the server', () => {
  let c;
  const stored = async () => (await request('/api/state')).body;
  before(async () => {
    c = await startCompanion();
    assert.equal((await request('/api/state', { method: 'POST', body: '{"kept":true}' })).body, 'ok');
  });
  after(async () => { await c.stop(); });

  test('memory stays bounded whatever arrives, and refused requests end their connection', async () => {
    const body = Buffer.alloc(MiB, 0x7b);
    const flood = (n) => Array(n).fill(body);
    // The sanitizer build starts near the plain bound (its shadow memory and
    // quarantine): there the bound is on what the requests add.
    const bound = 48 * MiB + (SANITIZED ? rss(c.proc) : 0);
    const cases = [
      // Refused by the guard (another host): answered, and the body is never read.
      ['refused upload', [`POST / HTTP/1.1\r\nHost: evil.example\r\nContent-Length: ${256 * MiB}\r\n\r\n`, ...flood(96)]],
      // Accepted by the guard, but declared larger than the route takes.
      ['oversized state', [`POST /api/state HTTP/1.1\r\n${API}Content-Length: ${256 * MiB}\r\n\r\n`, ...flood(96)]],
      // A request line without its line feed, and a flood of small headers.
      ['endless request line', ['GET /', ...flood(64)]],
      ['endless headers', [`GET / HTTP/1.1\r\nHost: ${HOST}\r\n`, Buffer.from('X-A: b\r\n'.repeat(MiB / 8)), ...flood(32)]],
    ];
    // The answers themselves are checked below and in the next test: here the
    // server's reset of a connection still sending may come before them.
    for (const [name, chunks] of cases) {
      const r = await rawExchange(chunks, { wait: 8000 });
      assert.ok(r.closed, `${name}: the server closes the connection`);
      assert.ok(rss(c.proc) < bound, `${name}: resident memory ${rss(c.proc)} bytes`);
    }
    assert.equal(await stored(), '{"kept":true}');

    // The body of a refused request is not taken for the next request.
    const smuggled = `GET /api/quit HTTP/1.1\r\n${API}\r\n`;
    const r = await rawExchange([`POST / HTTP/1.1\r\nHost: evil.example\r\nContent-Length: ${smuggled.length}\r\n\r\n`, 300, smuggled]);
    assert.equal(r.status, 403);
    assert.equal(r.text.match(/HTTP\/1\.1 /g).length, 1);
    assert.ok(r.closed);
  });

  test('body limits apply before reading; routes that take no body refuse one', async () => {
    const cases = [
      // Only the head is sent: the answer can't wait for the body.
      ['config over 64 KiB', [`POST /api/config HTTP/1.1\r\n${API}Content-Length: 70000\r\n\r\n`]],
      ['autostart over 1 KiB', [`POST /api/autostart HTTP/1.1\r\n${API}Content-Length: 1025\r\n\r\n`]],
      ['ping with a body', [`POST /api/ping HTTP/1.1\r\n${API}Content-Length: 5\r\n\r\n`]],
      ['info with a body', [`GET /api/info HTTP/1.1\r\n${API}Content-Length: 3\r\n\r\n`]],
      // The route takes a body, but not with this method.
      ['state GET with a body', [`GET /api/state HTTP/1.1\r\n${API}Content-Length: ${64 * MiB}\r\n\r\n`]],
      ['quit with a chunked body', [`POST /api/quit HTTP/1.1\r\n${API}Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n`]],
      // Chunked: counted as it arrives, with no length declared.
      ['config chunked past 64 KiB', [`POST /api/config HTTP/1.1\r\n${API}Transfer-Encoding: chunked\r\n\r\n`,
        ...Array(20).fill(`1000\r\n${' '.repeat(4096)}\r\n`)]],
    ];
    for (const [name, chunks] of cases) {
      const r = await rawExchange(chunks, { wait: 5000 });
      assert.deepEqual([r.status, r.body], [413, 'request body too large\n'], name);
      assert.ok(r.closed, name);
    }
    assert.equal((await request('/api/ping')).body, 'ok', 'still running after the refused quit');
  });

  test('large bodies: none read where the method takes none, state writes one at a time', async (t) => {
    const peak = () => Number(fs.readFileSync(`/proc/${c.proc.pid}/status`, 'utf8').match(/^VmHWM:\s+(\d+) kB/m)[1]) * 1024;
    const start = peak();
    // Twelve GETs of the state each sending 64 MiB once peaked near 1 GB.
    const big = Buffer.alloc(64 * MiB, 0x20);
    const gets = await Promise.all(Array.from({ length: 12 }, () =>
      rawExchange([`GET /api/state HTTP/1.1\r\n${API}Content-Length: ${big.length}\r\n\r\n`, big], { wait: 8000 })));
    assert.ok(gets.every((r) => r.closed));
    const afterGets = peak();
    // Six parallel writes of a 16 MiB state shaped like the page's (many
    // small records) once held every body at once, each grown twice over.
    const record = JSON.stringify({ id: 'k3f9a2', name: 'Stone-Warden', level: 94, shrines: [3, 17, 22, 41, 58], journal: 'a'.repeat(120) });
    const state = `{"chars":[${Array(Math.floor(16 * MiB / (record.length + 1))).fill(record).join(',')}]}`;
    const posts = await Promise.all(Array.from({ length: 6 }, () => request('/api/state', { method: 'POST', body: state })));
    assert.deepEqual(posts.map((r) => r.body), Array(6).fill('ok'));
    const afterPosts = peak();
    t.diagnostic(`peak resident memory: ${(start / MiB).toFixed(1)} MiB at start, ${(afterGets / MiB).toFixed(1)} after the GETs, ` +
      `${(afterPosts / MiB).toFixed(1)} after six ${(state.length / MiB).toFixed(1)} MiB writes`);
    if (!SANITIZED) assert.ok(afterGets - start < 16 * MiB, `GETs grew the peak by ${afterGets - start}`);
    if (!SANITIZED) assert.ok(afterPosts - start < 2.5 * state.length, `writes grew the peak by ${afterPosts - start}`);
    assert.equal((await stored()).length, state.length);
    assert.equal((await request('/api/state', { method: 'POST', body: '{"kept":true}' })).body, 'ok');
  });

  test('a body that never fully arrived is never stored', async () => {
    const post = `POST /api/state HTTP/1.1\r\n${API}`;
    const cases = [
      ['shorter than its length', [`${post}Content-Length: 100\r\n\r\n{"partial":1}`], 'bad data\n'],
      ['chunked without its last chunk', [`${post}Transfer-Encoding: chunked\r\n\r\nd\r\n{"partial":1}\r\n`], 'bad data\n'],
      ['chunked with a lying length', [`${post}Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n2\r\n{}\r\n0\r\n\r\n`], null],
      ['two lengths', [`${post}Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} `], null],
      ['a trailing NUL', [`${post}Content-Length: 3\r\n\r\n{}\0`], 'bad data\n'],
    ];
    for (const [name, chunks, body] of cases) {
      const r = await rawExchange(chunks, { halfClose: true, until: whole });
      assert.equal(r.status, 400, name);
      if (body) assert.equal(r.body, body, name);
    }
    assert.equal(await stored(), '{"kept":true}');
  });

  test('JSON bodies are one value and nothing after it', async () => {
    const cases = [
      ['/api/autostart', '{"on":false}xyz', 400, 'bad request\n'],
      ['/api/autostart', '{"on":false}{"on":true}', 400, 'bad request\n'],
      ['/api/autostart', `{"on":false}${' '.repeat(1012)}`, 200, '{"on":false}\n'],
      ['/api/config', '{} []', 400, 'bad request\n'],
      ['/api/config', '{}\n\t ', 200, null],
      ['/api/stat', '{"root":"saves","p":[]}0', 400, 'bad request\n'],
    ];
    for (const [p, body, status, reply] of cases) {
      const r = await request(p, { method: 'POST', body });
      assert.equal(r.status, status, `${p} ${body.trim()}`);
      if (reply) assert.equal(r.body, reply, `${p} ${body.trim()}`);
    }
    assert.equal(JSON.parse((await request('/api/info')).body).autostart, false);
  });

  test('a POST without a body or a length is answered at once', async () => {
    // Well inside the 10 s a read of a missing body would wait.
    const opts = { wait: 3000, until: whole };
    let r = await rawExchange([`POST /api/ping HTTP/1.1\r\n${API}\r\n`], opts);
    assert.deepEqual([r.status, r.body], [200, 'ok']);
    r = await rawExchange([`POST /api/state HTTP/1.1\r\n${API}\r\n`], opts);
    assert.deepEqual([r.status, r.body], [400, 'bad data\n']);
  });

  test('Range belongs to /api/read: other replies stay whole, refusals stay refusals', async () => {
    const info = await request('/api/info');
    const cases = [
      ['/api/info', {}, 200, info.body],
      ['/api/info', { 'X-CK': undefined }, 403, 'forbidden\n'],
      ['/', { Host: 'evil.example' }, 403, 'forbidden\n'],
      ['/api/nothing', {}, 404, '404 page not found\n'],
    ];
    for (const [p, headers, status, body] of cases) {
      for (const range of ['bytes=0-4', 'bytes=0-1,3-4', 'bytes=9-2', 'items=0-1', 'bytes=x']) {
        const r = await request(p, { headers: { ...headers, Range: range } });
        assert.deepEqual([r.status, r.body], [status, body], `${p} ${range}`);
        assert.equal(r.headers['content-range'], undefined);
      }
    }
  });
});

// The map-data relay against a fake map service on another loopback port.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { startCompanion, request } from './harness.mjs';
import { mapServiceFiles, serviceTexts } from '../e2e/live-world.mjs';
import { syntheticWorld } from '../page/live-synthetic-world.mjs';
import { mapDataFromModel, mapDataFromTexts } from '../../site/src/live/mapdata.js';

const NO_COPY = "Couldn't get the Grimtools map data. Check your internet connection.\n";
const DAY = 86400;

// The fake service answers from `reply` and notes every request.
let reply = () => ({ status: 200, body: 'x' });
const seen = [];
const service = http.createServer((req, res) => {
  seen.push({ url: req.url, agent: req.headers['user-agent'], referer: req.headers.referer });
  const { status, body, drop } = reply(req.url);
  if (drop) return req.socket.destroy();
  res.writeHead(status, { 'Content-Type': 'text/javascript' });
  res.end(body);
});
await new Promise((r) => service.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${service.address().port}/map/`;
const script = (tag, n = 20000) => `window.maps=${JSON.stringify(tag)};` + ' '.repeat(n - tag.length - 14);

const ck = await startCompanion({ env: { CK_MAP_BASE: base } });
const cacheDir = path.join(ck.dataDir, 'grimtools');
const cached = (name) => path.join(cacheDir, name + '.js');
function placeCopy(name, body, ageSeconds) {
  fs.mkdirSync(cacheDir, { recursive: true });
  fs.writeFileSync(cached(name), body);
  const t = Date.now() / 1000 - ageSeconds;
  fs.utimesSync(cached(name), t, t);
}
const gt = (query) => request('/api/gt' + query);
const logHas = (line) => ck.log().split('\n').some((l) => l.endsWith(line));

test.after(async () => {
  await ck.stop();
  service.closeAllConnections();
  service.close();
});

test('only "data", "en" and "model" are answered, matched exactly', async () => {
  for (const q of ['', '?f=DATA', '?f=de', '?f=data.js', '?f=Model']) {
    const r = await gt(q);
    assert.equal(r.status, 404, q);
    assert.equal(r.body, '404 page not found\n');
  }
  assert.equal(seen.length, 0);
});

test('without a copy and without the service, both files answer 502', async () => {
  reply = () => ({ status: 503, body: script('down') });
  const [data, en] = await Promise.all([gt('?f=data'), gt('?f=en')]);
  for (const r of [data, en]) {
    assert.equal(r.status, 502);
    assert.equal(r.body, NO_COPY);
  }
  assert.ok(logHas('grimtools data: HTTP 503') && logHas('grimtools en: HTTP 503'));


  // The connection drops before any answer: a transport failure, logged with its text.
  reply = () => ({ drop: true });
  const r = await gt('?f=en');
  assert.equal(r.status, 502);
  assert.equal(r.body, NO_COPY);
  assert.ok(ck.log().split('\n').some((l) => / grimtools en: Get "http:\/\/127\.0\.0\.1:\d+\/map\/js\/l10n\/en\.js": .+/.test(l)));
});

test('a fetched file is stored and served with its headers; the service sees the agent and referer', async () => {
  seen.length = 0;
  const body = script('fetched data');
  reply = () => ({ status: 200, body });
  const r = await gt('?f=data');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'text/javascript; charset=utf-8');
  assert.equal(r.body, body);
  assert.equal(fs.readFileSync(cached('data'), 'utf8'), body);
  assert.deepEqual(seen, [{ url: '/map/js/data.js', agent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) Cairnkeeper/1.4.3', referer: base }]);
  assert.equal(fs.existsSync(cached('data') + '.tmp'), false);
});

test('a copy younger than a week is served without a fetch; one a week old is fetched again', async () => {
  reply = () => ({ status: 200, body: script('new') });
  placeCopy('en', script('six days 23 hours'), 6 * DAY + 23 * 3600);
  seen.length = 0;
  assert.equal((await gt('?f=en')).body, script('six days 23 hours'));
  assert.equal(seen.length, 0);

  placeCopy('en', script('seven days'), 7 * DAY);
  assert.equal((await gt('?f=en')).body, script('new'));
  assert.equal(seen.length, 1);
  assert.equal(fs.readFileSync(cached('en'), 'utf8'), script('new'));
});

test('refresh fetches a fresh copy; a failed refresh still serves it', async () => {
  placeCopy('data', script('fresh'), 60);
  reply = () => ({ status: 200, body: script('refreshed') });
  seen.length = 0;
  assert.equal((await gt('?f=data&refresh=1')).body, script('refreshed'));
  assert.equal(seen.length, 1);

  reply = () => ({ status: 500, body: script('error page') });
  const r = await gt('?f=data&refresh=1');
  assert.equal(r.status, 200);
  assert.equal(r.body, script('refreshed'));
});

test('short, oversized and html bodies are never stored', async () => {
  const cases = [
    [{ status: 200, body: 'y'.repeat(10000) }, false],
    [{ status: 200, body: 'y'.repeat(10001) }, true],
    [{ status: 200, body: '<!DOCTYPE html><html><body>Cloudflare</body></html>' + 'y'.repeat(20000) }, false],
    [{ status: 200, body: '<HTML>' + 'y'.repeat(20000) }, true],
    // Past 32 MiB the rest is not read, and a cut file is no copy.
    [{ status: 200, body: 'z'.repeat(33554433) }, false],
  ];
  for (const [answer, stored] of cases) {
    placeCopy('data', script('old copy'), 8 * DAY);
    reply = () => answer;
    const r = await gt('?f=data');
    assert.equal(r.status, 200);
    assert.equal(r.body, stored ? answer.body : script('old copy'), answer.body.slice(0, 20));
    assert.equal(fs.readFileSync(cached('data'), 'utf8'), r.body);
  }
  assert.ok(logHas('grimtools data: HTTP 200'));
});

// The compact form builds the very model the texts build.
const modelOf = (r) => mapDataFromModel(new Uint8Array(r.buf).slice().buffer);
function oddWorld() {
  const w = syntheticWorld({ areas: 40, vertices: 12, transitions: 60 });
  const shapes = w.data.mapAreaShapes;
  shapes.a1001.polygon[0][3] = ['12000', 9000];
  shapes.a1002.polygon[0][2] = null;
  shapes.a1003.polygon = shapes.a1003.polygon[0];  // a single ring
  shapes.a1004.polygon[0].push([0.1 + 0.2, -0]);
  shapes['7'] = { polygon: [[1, 2], [3, 4], [5, 6.000000000000001]] };  // a key the page orders first
  w.data.mapAreas['7'] = { mapId: 'a79', tag: 'tagSeven', x: 1, y: 2, size: 3 };
  return serviceTexts(w.data, { tagSeven: 'Seven ✓ \u{1F5FA}  ', tagm0: 'First cave' });
}

test('"model": both copies as the compact form, which builds the model the texts build', async () => {
  for (const files of [mapServiceFiles(), oddWorld()]) {
    reply = (url) => ({ status: 200, body: url.endsWith('/en.js') ? files.en : files.data });
    const r = await gt('?f=model&refresh=1');
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-type'], 'application/octet-stream');
    assert.deepEqual(modelOf(r), mapDataFromTexts(files));
    assert.deepEqual([(await gt('?f=data')).body, (await gt('?f=en')).body], [files.data, files.en]);
  }
  // Damaged bytes fail with a reason: cut short, cut off the doubles' grid, another mark, JSON that doesn't read.
  const r = await gt('?f=model');
  const damaged = [r.buf.subarray(0, 6), r.buf.subarray(0, r.buf.length - 8), r.buf.subarray(0, r.buf.length - 3),
    Buffer.concat([Buffer.from('CKM2'), r.buf.subarray(4)]), Buffer.concat([r.buf.subarray(0, 8), Buffer.from('x'), r.buf.subarray(9)])];
  for (const bytes of damaged) {
    assert.throws(() => mapDataFromModel(new Uint8Array(bytes).slice().buffer), { message: "the companion's map data is damaged" });
  }
});

test('"model" is cut once per change of the copies, and leaves what it can\'t read to the page', async () => {
  const files = mapServiceFiles();
  reply = (url) => ({ status: 200, body: url.endsWith('/en.js') ? files.en : files.data });
  const first = await gt('?f=model&refresh=1');
  const model = path.join(cacheDir, 'model.bin');
  const past = Date.now() / 1000 - 3600;
  fs.utimesSync(model, past, past);
  const keptAt = fs.statSync(model).mtimeMs;
  seen.length = 0;
  const again = await gt('?f=model');
  assert.deepEqual([again.headers.etag, again.buf.equals(first.buf), seen.length], [first.headers.etag, true, 0]);
  assert.equal(fs.statSync(model).mtimeMs, keptAt, 'served as kept');

  // A copy changed by another page's fetch: cut again, under another tag.
  const more = files.data + '\nwindow.mapObjects = {};';
  reply = () => ({ status: 200, body: more });
  await gt('?f=data&refresh=1');
  const changed = await gt('?f=model');
  assert.notEqual(changed.headers.etag, first.headers.etag);
  assert.deepEqual(modelOf(changed), mapDataFromTexts({ data: more, en: files.en }));

  // A value that doesn't read here (bad UTF-8 the page decodes): 422 with the reason, the texts still relayed.
  const bad = Buffer.concat([Buffer.from(files.data), Buffer.from('\nwindow.maps = {"a79": {"names": ["\xff"]}};', 'latin1')]);
  placeCopy('data', bad, 60);
  const refused = await gt('?f=model');
  assert.equal(refused.status, 422);
  assert.equal(refused.body, "the map data: maps: a value doesn't read as JSON\n");
  assert.ok(logHas("grimtools model: the map data: maps: a value doesn't read as JSON"));
  assert.ok((await gt('?f=data')).buf.equals(bad));

  // No copy of one and no service: 502 as for the texts.
  fs.rmSync(cached('en'));
  reply = () => ({ status: 503, body: script('down') });
  const none = await gt('?f=model');
  assert.deepEqual([none.status, none.body], [502, NO_COPY]);
});

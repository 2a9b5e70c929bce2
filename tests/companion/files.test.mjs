import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { HOST, put, request, startCompanion, tempHome, waitFor } from './harness.mjs';
import { steamHome, T0, T2 } from './steam_home.mjs';

const q = (root, p) => `root=${root}&p=${encodeURIComponent(p)}`;
const ls = (root, p) => request(`/api/ls?${q(root, p)}`);
const read = (root, p, opts) => request(`/api/read?${q(root, p)}`, { raw: true, ...opts });

// curl's reading of a reply: status, headers and body.
function curl(url, ...args) {
  const out = execFileSync('curl', ['-s', '-S', '-i', '-H', 'X-CK: 1', ...args, `http://${HOST}${url}`]);
  const end = out.indexOf('\r\n\r\n');
  const [statusLine, ...lines] = out.subarray(0, end).toString().split('\r\n');
  const headers = Object.fromEntries(lines.map((l) => [l.slice(0, l.indexOf(':')).toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]));
  return { status: Number(statusLine.split(' ')[1]), headers, body: out.subarray(end + 4) };
}

describe('file listing and reading', () => {
  let c, home, h, arz, save;
  before(async () => {
    home = tempHome();
    h = steamHome(home);
    save = h.cloud('111');  // the active root: it holds the newest character
    arz = Buffer.from(Array.from({ length: 200000 }, (_, i) => (i * 7 + 3) & 255));
    put(path.join(h.game, 'database/database.arz'), arz);
    put(path.join(save, 'main/_Newest/notes.txt'), 'private', T0 + 500500500);
    put(path.join(save, 'main/_Newest/empty.fow'), '', T0 + 500500);
    put(path.join(save, 'main/_Newest/Zeta.gdc'), 'z', T0 + 500);
    fs.mkdirSync(path.join(save, 'main/_Newest/levels_world001.map'));
    c = await startCompanion({ home });
  });
  after(async () => { await c.stop(); });

  test('a listing: byte order, folders and empty files without size and mtime', async () => {
    const r = await ls('saves', 'main/_Newest');
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(r.body), [
      { dir: false, mtime: T0 + 500, size: 1, name: 'Zeta.gdc' },
      { dir: false, mtime: T0 + 500500, name: 'empty.fow' },
      { dir: true, name: 'levels_world001.map' },
      { dir: false, mtime: T0 + 500500500, size: 7, name: 'notes.txt' },
      { dir: false, mtime: T2, size: 11, name: 'player.gdc' },
    ]);
    assert.equal((await ls('saves', 'main\\_Newest')).body, r.body);
    assert.equal(r.headers['x-save-root'], 'steam:111', 'the save folder in use is named');
    assert.deepEqual(JSON.parse((await ls('saves', '')).body), [{ dir: true, name: 'main' }]);
    assert.deepEqual(JSON.parse((await ls('saves', 'main/_Newest/levels_world001.map')).body), []);
  });

  test('reading a character file; other file kinds are not allowed', async () => {
    const r = await read('saves', 'main/_Newest/player.gdc');
    assert.equal(r.status, 200);
    assert.equal(r.body.toString(), 'newest hero');
    assert.equal(r.headers['content-type'], 'application/octet-stream');
    assert.equal(r.headers['x-size'], '11');
    assert.equal(r.headers['x-mtime'], String(T2));
    assert.equal(r.headers['accept-ranges'], 'bytes');
    assert.equal(r.headers['last-modified'], undefined);
    assert.equal(r.headers.etag, undefined);

    const allowed = ['x.GDC', 'map.fow', 'database/x.arz', 'Text_EN.arc', 'resources/Levels.arc', 'Quests.arc', 'quests.gdd', 'transfer.gst', 'Transfer.GSH', 'reagents.gst', 'Reagents.GSH'];
    const refused = ['notes.txt', 'x.gdc.bak', 'Text_DE.arc', 'mytext_en.arc', 'xquests.gdd', 'x.exe', 'x.json', 'gdc', 'transfer.gsm', 'mytransfer.gst', 'reagents.gsx', 'myreagents.gsh'];
    for (const p of [...allowed, ...refused]) put(path.join(h.game, p), 'data');
    for (const p of allowed) assert.equal((await read('game', p)).status, 200, p);
    for (const p of refused) {
      const r = await read('game', p);
      assert.equal(r.status, 403, p);
      assert.equal(r.body.toString(), 'not allowed\n');
    }
    const missing = await read('saves', 'main/_Gone/player.gdc');
    assert.equal(missing.status, 404);
    assert.equal(missing.headers['x-save-root'], 'steam:111', 'a miss names the folder it looked in');
    assert.equal(r.headers['x-save-root'], 'steam:111');
    assert.equal((await read('game', 'map.fow')).headers['x-save-root'], undefined);
    assert.match(missing.body.toString(), /^open .*_Gone.player\.gdc: no such file or directory\n$/);
    fs.mkdirSync(path.join(save, 'folder.gdc'));
    assert.equal((await read('saves', 'folder.gdc')).status, 404);
  });

  test('no way out of the root', async () => {
    put(path.join(home, 'secret.gdc'), 'secret');
    const cases = [
      // [p, ls status, ls body]
      ['../secret.gdc', 404, 'bad path'],
      ['../../../../../../secret.gdc', 404, 'bad path'],
      ['main/../../secret.gdc', 404, 'bad path'],
      ['..\\..\\secret.gdc', 404, 'bad path'],
      ['main/x..y.gdc', 404, 'bad path'],
      [`${home}/secret.gdc`, 404, null],   // absolute: a subfolder of the root, which doesn't exist
      ['C:\\Windows\\secret.gdc', 404, null],
      ['\\\\server\\share\\secret.gdc', 404, null],
      ['%2e%2e/%2e%2e/secret.gdc', 404, null],  // arrives once decoded: literal names
      ['x.txt\u0000.gdc', 404, 'bad path'],
    ];
    for (const [p, status, body] of cases) {
      const l = await ls('saves', p);
      assert.equal(l.status, status, p);
      if (body) assert.equal(l.body, `${body}\n`, p);
      const r = await read('saves', p);
      if (body) assert.deepEqual([r.status, r.body.toString()], [403, 'not allowed\n'], p);
      else assert.ok(r.status === 404 && r.body.toString().startsWith(`open ${save}/`), p);
    }
    // "%2e%2e" sent raw in the query is decoded by the server into "..".
    assert.equal((await request('/api/ls?root=saves&p=%2e%2e%2fsecret.gdc')).body, 'bad path\n');
    assert.equal((await request('/api/read?root=saves&p=%2e%2e%2fsecret.gdc')).status, 403);
  });

  test('the times of many files at once, by the rules of reading', async () => {
    const stat = (body, method = 'POST') => request('/api/stat',
      { method, ...(body === undefined ? {} : { body: typeof body === 'string' ? body : JSON.stringify(body) }) });
    put(path.join(home, 'secret.gdc'), 'secret');
    fs.mkdirSync(path.join(save, 'folder.gdc'), { recursive: true });
    const r = await stat({ root: 'saves', p: ['main/_Newest/player.gdc', 'main\\_Newest\\Zeta.gdc', 'main/_Newest/notes.txt',
      'main/_Gone/player.gdc', '../secret.gdc', 'main/x..y.gdc', 'folder.gdc'] });
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(r.body), [{ size: 11, mtime: T2 }, { size: 1, mtime: T0 + 500 }, null, null, null, null, null]);
    assert.equal((await read('saves', 'main/_Newest/player.gdc')).headers['x-mtime'], String(T2));
    assert.deepEqual(JSON.parse((await stat({ root: 'game', p: ['database/database.arz', 'x.exe'] })).body).map((s) => s && s.size), [arz.length, null]);
    assert.equal((await stat({ root: 'docs', p: ['x.gdc'] })).body, '[null]\n');
    assert.equal((await stat({ root: 'saves', p: [] })).body, '[]\n');

    const refused = [
      ['GET', undefined, 405, 'POST only'],
      ['POST', '{', 400, 'bad request'],
      ['POST', { p: [] }, 400, 'bad request'],
      ['POST', { root: 'saves', p: 'player.gdc' }, 400, 'bad request'],
      ['POST', { root: 'saves', p: [1] }, 400, 'bad request'],
      ['POST', { root: 'saves', p: Array(10001).fill('x.gdc') }, 400, 'bad request'],
    ];
    for (const [method, body, status, text] of refused) {
      const res = await stat(body, method);
      assert.deepEqual([res.status, res.body], [status, text + '\n'], JSON.stringify(body));
    }
  });

  test('links lead nowhere outside the root, neither read nor listed nor walked', async () => {
    const main = path.join(save, 'main');
    put(path.join(home, 'outside/_Far/player.gdc'), 'far');
    const links = {
      'passwd.gdc': '/etc/passwd',
      disk: '/',
      out: path.join(home, 'outside'),
      'notes.gdc': path.join(main, '_Newest/notes.txt'),  // a character's name on a text file
      'hero.gdc': path.join(main, '_Newest/player.gdc'),  // inside the root: fine
      'gone.gdc': path.join(home, 'nothing'),
    };
    for (const [name, target] of Object.entries(links)) fs.symlinkSync(target, path.join(main, name));
    try {
      for (const p of ['main/passwd.gdc', 'main/out/_Far/player.gdc', 'main/notes.gdc', 'main/disk/etc/x.gdc']) {
        const r = await read('saves', p);
        assert.deepEqual([r.status, r.body.toString()], [403, 'not allowed\n'], p);
      }
      assert.equal((await read('saves', 'main/hero.gdc')).body.toString(), 'newest hero');
      assert.deepEqual(JSON.parse((await ls('saves', 'main')).body).map((e) => [e.name, e.dir]),
        [['_Cloud', true], ['_Newest', true], ['hero.gdc', false], ['notes.gdc', false]]);
      for (const p of ['main/disk', 'main/out', 'main/out/_Far', 'main/out/missing']) assert.equal((await ls('saves', p)).body, 'bad path\n', p);
      const root = JSON.parse((await request('/api/info')).body).roots.find((r) => r.path === save);
      assert.equal(root.count, 2, 'the character behind the link leading out is not counted');
    } finally {
      for (const name of Object.keys(links)) fs.rmSync(path.join(main, name));
    }
  });

  // Once 156 of 2,000 reads returned the outside file, and 861 and 1,101 of
  // 5,000 listings and stamps told of the outside folder.
  test('a folder exchanged for a link out while it is read, listed or stamped never leads out', async (t) => {
    const dir = path.join(save, 'main/_Swap');
    const kept = path.join(save, 'main/_Kept');
    put(path.join(dir, 'x.gdc'), 'inside');
    put(path.join(home, 'far/x.gdc'), 'outside!');
    put(path.join(home, 'far/far.gdc'), 'outside');
    let swapped = false;
    const swapper = setInterval(() => {
      if (swapped) { fs.rmSync(dir); fs.renameSync(kept, dir); } else { fs.renameSync(dir, kept); fs.symlinkSync(path.join(home, 'far'), dir); }
      swapped = !swapped;
    }, 1);
    // Each answer in a word: what it tells of, inside or outside.
    const asks = {
      read: async () => { const r = await read('saves', 'main/_Swap/x.gdc'); return r.status === 200 ? r.body.toString() : 'refused'; },
      ls: async () => {
        const r = await ls('saves', 'main/_Swap');
        if (r.status !== 200) return 'refused';
        return JSON.parse(r.body).some((e) => e.name === 'far.gdc') ? 'outside' : 'inside';
      },
      stat: async () => {
        const r = await request('/api/stat', { method: 'POST', body: JSON.stringify({ root: 'saves', p: ['main/_Swap/x.gdc'] }) });
        const [st] = JSON.parse(r.body);
        return st ? { 6: 'inside', 8: 'outside' }[st.size] : 'refused';
      },
    };
    const got = {};
    try {
      for (let i = 0; i < 300; i++) {
        for (const [kind, ask] of Object.entries(asks)) {
          const rs = await Promise.all(Array.from({ length: 4 }, ask));
          for (const r of rs) got[`${kind} ${r}`] = (got[`${kind} ${r}`] || 0) + 1;
        }
      }
    } finally {
      clearInterval(swapper);
      if (swapped) { fs.rmSync(dir); fs.renameSync(kept, dir); }
    }
    t.diagnostic(JSON.stringify(got));
    for (const kind of Object.keys(asks)) {
      assert.equal(got[`${kind} outside`] ?? got[`${kind} outside!`], undefined, kind);
      assert.ok(got[`${kind} inside`] > 0, kind);
    }
  });

  test('roots that are unknown or not found', async () => {
    assert.equal((await ls('docs', '')).body, 'unknown root\n');
    assert.equal((await read('docs', 'x.gdc')).status, 403);
    fs.renameSync(h.game, path.join(home, 'moved'));
    fs.renameSync(h.steam, path.join(home, 'steam-away'));
    try {
      assert.equal((await ls('game', '')).body, 'Grim Dawn install not found\n');
      assert.equal((await ls('saves', '')).body, 'no Grim Dawn save folder found\n');
      assert.equal((await read('saves', 'main/_Newest/player.gdc')).body.toString(), 'not allowed\n');
    } finally {
      fs.renameSync(path.join(home, 'steam-away'), h.steam);
      fs.renameSync(path.join(home, 'moved'), h.game);
    }
  });

  test('byte ranges as curl reads them', async () => {
    const url = `/api/read?${q('game', 'database\\database.arz')}`;
    const size = String(arz.length);

    let r = curl(url, '-r', '0-15');
    assert.equal(r.status, 206);
    assert.deepEqual(r.body, arz.subarray(0, 16));
    assert.equal(r.headers['content-range'], `bytes 0-15/${size}`);
    assert.equal(r.headers['x-size'], size);

    r = curl(url, '-r', '-10');
    assert.deepEqual([r.status, r.headers['content-range']], [206, `bytes 199990-199999/${size}`]);
    assert.deepEqual(r.body, arz.subarray(-10));

    r = curl(url, '-r', '199000-300000');
    assert.deepEqual(r.body, arz.subarray(199000));

    r = curl(url, '-r', `${size}-`);
    assert.equal(r.status, 416);
    assert.equal(r.headers['content-range'], `bytes */${size}`);

    // Several ranges: one multipart/byteranges body.
    r = curl(url, '-r', '0-3,100-109,199998-');
    assert.equal(r.status, 206);
    const boundary = r.headers['content-type'].match(/^multipart\/byteranges; boundary=(\S+)$/)[1];
    assert.equal(Number(r.headers['content-length']), r.body.length);
    const parts = r.body.toString('latin1').split(`--${boundary}`);
    assert.equal(parts.at(-1), '--\r\n');
    const want = [[0, 3], [100, 109], [199998, 199999]];
    assert.equal(parts.length, want.length + 2);
    want.forEach(([a, b], i) => {
      const [head, data] = parts[i + 1].split('\r\n\r\n');
      assert.match(head, new RegExp(`Content-Range: bytes ${a}-${b}/${size}`));
      assert.deepEqual(Buffer.from(data.replace(/\r\n$/, ''), 'latin1'), arz.subarray(a, b + 1));
    });

    // A resumed download: curl itself checks that the reply starts where it asked.
    const out = path.join(home, 'resume.arz');
    fs.writeFileSync(out, arz.subarray(0, 1000));
    execFileSync('curl', ['-s', '-S', '-f', '-H', 'X-CK: 1', '-C', '-', '-o', out, `http://${HOST}${url}`]);
    assert.deepEqual(fs.readFileSync(out), arz);

    // HEAD: the same headers, no body.
    r = curl(url, '-I', '-r', '5-9');
    assert.deepEqual([r.status, r.headers['content-length'], r.headers['content-range'], r.body.length], [206, '5', `bytes 5-9/${size}`, 0]);
    r = curl(url, '-I');
    assert.deepEqual([r.status, r.headers['content-length'], r.body.length], [200, size, 0]);

    // With If-Range (no validators are sent, so it can't match): the whole file.
    r = curl(url, '-r', '0-15', '-H', 'If-Range: "x"');
    assert.deepEqual([r.status, r.body.length], [200, arz.length]);
    // An empty file has no satisfiable range.
    r = curl(`/api/read?${q('saves', 'main/_Newest/empty.fow')}`, '-r', '0-');
    assert.deepEqual([r.status, r.headers['content-range']], [416, 'bytes */0']);
  });

  test('a small range of a large file reads only that range from the disk', async () => {
    const big = path.join(h.game, 'big.arz');
    fs.writeFileSync(big, 'tail');
    fs.truncateSync(big, 1 << 30);  // sparse: 1 GiB of zeros
    fs.appendFileSync(big, 'ABCDEFGHIJKLMNOP');
    const readBytes = () => Number(fs.readFileSync(`/proc/${c.proc.pid}/io`, 'utf8').match(/^rchar: (\d+)/m)[1]);
    const before = readBytes();
    const r = await read('game', 'big.arz', { headers: { Range: `bytes=${1 << 30}-` } });
    assert.equal(r.status, 206);
    assert.equal(r.body.toString(), 'ABCDEFGHIJKLMNOP');
    assert.ok(readBytes() - before < 1 << 20, `read ${readBytes() - before} bytes`);
    fs.rmSync(big);
  });
});

describe('opening folders', () => {
  let c, log, how;
  before(async () => {
    const home = tempHome();
    steamHome(home);
    // A stand-in for the desktop's opener that notes what it was asked to
    // open, then does what `how` says: exit with a status, or wait a while.
    const bin = path.join(home, 'bin');
    log = path.join(home, 'opened.txt');
    how = path.join(home, 'how');
    put(how, 'exit 0');
    put(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$#:$1" >> '${log}'\n. '${how}'\n`);
    fs.chmodSync(path.join(bin, 'xdg-open'), 0o755);
    c = await startCompanion({ home, env: { PATH: `${bin}:${process.env.PATH}` } });
  });
  after(async () => { await c.stop(); });

  test('data, saves and game; a missing folder is not found; POST only', async () => {
    const i = JSON.parse((await request('/api/info')).body);
    const active = i.roots.find((r) => r.id === i.active).path;
    for (const [what, dir] of [['data', c.dataDir], ['saves', active], ['game', i.game.path]]) {
      const r = await request(`/api/open?what=${what}`, { method: 'POST' });
      assert.deepEqual([r.status, r.body], [200, 'ok'], what);
      await waitFor(() => fs.existsSync(log) && fs.readFileSync(log, 'utf8').includes(`1:${dir}\n`));
    }
    for (const what of ['other', '']) {
      const r = await request(`/api/open?what=${what}`, { method: 'POST' });
      assert.deepEqual([r.status, r.body], [404, 'not found\n'], what);
    }
    fs.rmSync(i.game.path, { recursive: true });
    assert.equal((await request('/api/open?what=game', { method: 'POST' })).status, 404);
    const get = await request('/api/open?what=data');
    assert.deepEqual([get.status, get.body], [405, 'POST only\n']);
  });

  test('an opener that fails is said with its status; one that keeps waiting has opened', async () => {
    for (const [script, status, body] of [
      ['exit 3', 500, "the file manager didn't start (xdg-open exited 3)\n"],
      ['exit 1', 500, "the file manager didn't start (xdg-open exited 1)\n"],
      ['kill -9 $$', 500, "the file manager didn't start (xdg-open was stopped)\n"],
      ['sleep 4', 200, 'ok'],
      ['exit 0', 200, 'ok'],
    ]) {
      put(how, script);
      const r = await request('/api/open?what=data', { method: 'POST' });
      assert.deepEqual([r.status, r.body], [status, body], script);
    }
  });
});

// Clients that ask for large replies and never read them: the stored state
// and kept grave saves are sent from their files a piece at a time, so such
// clients hold no whole copy in the companion's memory.
import assert from 'node:assert/strict';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { dataDir, HOST, PORT, put, request, rss, SANITIZED, startCompanion, tempHome, waitFor } from './harness.mjs';

const MiB = 2 ** 20;

// `n` connections that send `head` and stop reading once the reply has begun.
async function unreadReplies(n, head) {
  const socks = await Promise.all(Array.from({ length: n }, () => new Promise((resolve) => {
    const s = net.connect(PORT, '127.0.0.1', () => s.write(head));
    s.once('data', () => { s.pause(); resolve(s); });
  })));
  return { stop: () => socks.forEach((s) => s.destroy()) };
}

test('40 clients that don\'t read the state or a grave save hold no copy of either', async (t) => {
  const home = tempHome();
  const state = JSON.stringify({ chars: [{ id: 'g1', name: 'Gone', status: 'fallen' }], savedAt: 1, pad: 'x'.repeat(32 * MiB) });
  put(path.join(dataDir(home), 'tracker.json'), state);
  put(path.join(dataDir(home), 'graves/g1.gdc'), Buffer.alloc(4 * MiB, 7));
  const c = await startCompanion({ home });
  const before = rss(c.proc);
  const api = `Host: ${HOST}\r\nX-CK: 1\r\n\r\n`;
  const states = await unreadReplies(20, `GET /api/state HTTP/1.1\r\n${api}`);
  const saves = await unreadReplies(20, `GET /api/grave-save?id=g1 HTTP/1.1\r\n${api}`);
  const during = rss(c.proc);
  t.diagnostic(`rss ${(before / MiB).toFixed(1)} MiB before, ${(during / MiB).toFixed(1)} MiB with 40 replies unread`);
  if (!SANITIZED) assert.ok(during - before < 24 * MiB, `resident memory grew by ${during - before}`);
  // Still whole for a client that reads.
  assert.equal((await request('/api/state')).body, state);
  states.stop();
  saves.stop();
  await waitFor(async () => (await request('/api/ping')).body === 'ok');
  await c.stop();
});

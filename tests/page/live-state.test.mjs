// Live Play's views draw after the task that changed what they watch; a view
// that fails says so in the status line and the others still draw.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LP, changed, watchLive } from '../../site/src/live/live-state.js';

const drawn = () => new Promise((resolve) => setTimeout(resolve));

test('a view that fails to draw is said in the status line; the others draw, and a failing status line only logs', async () => {
  const seen = [];
  let statusCalls = 0;
  let statusFails = false;
  const logged = [];
  console.error = (e) => logged.push(e.message);
  watchLive(['area'], () => { throw new Error('no such area'); });
  watchLive(['area'], () => seen.push('panel'));
  watchLive(['status'], (lp) => {
    statusCalls++;
    if (statusFails) throw new Error('status broke');
    seen.push(lp.line.text);
  });

  changed('area');
  await drawn();
  assert.deepEqual(seen, ['panel', 'Live Play hit a snag: no such area']);

  statusFails = true;
  LP.line = { text: 'Reading…' };
  changed('status');
  await drawn();
  assert.equal(statusCalls, 2, 'drawn once, not again by its own failure');
  assert.deepEqual(logged, ['no such area', 'status broke']);
});

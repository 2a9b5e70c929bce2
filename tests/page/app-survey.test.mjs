// The companion's survey of the save folder as the page asks it: a companion
// older than the tree (the times alone, or no /api/stat at all) is let be
// after one answer, so that sync walks the folder as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

test('a companion without the tree is asked once, then the survey gives way', async () => {
  for (const [what, reply] of [
    ['the times alone', () => new Response('[{"size":3,"mtime":7}]', { status: 200 })],
    ['no /api/stat', () => new Response('not found', { status: 404 })],
  ]) {
    const asked = [];
    const page = await loadModules(['app/handles.js'], {
      appFetch: async (url, init) => { asked.push(JSON.parse(init.body)); return reply(); },
      replyError: async (r) => Object.assign(new Error(await r.text()), { name: r.status === 404 ? 'NotFoundError' : 'Error' }),
    });
    const dir = page.appDirHandle('saves');
    const files = [{ path: 'main/_Ann/player.gdc' }];
    assert.equal(await dir.survey(files, ''), null, what);
    assert.equal(await dir.survey(files, ''), null, what);
    assert.deepEqual(asked, [{ root: 'saves', p: ['main/_Ann/player.gdc'], tree: '' }], what);
    assert.equal(page.appDirHandle('saves', 'main').survey, undefined, 'only a root is surveyed');
  }
});

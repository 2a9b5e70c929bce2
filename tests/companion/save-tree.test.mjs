// The save folder's tree in /api/stat: its stamp with every check, the tree
// itself only when the stamp moved, and the same files as the page's own walk
// of the folder through /api/ls finds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { HOST, put, request, startCompanion, tempHome } from './harness.mjs';
import { loadModules } from '../page/page-modules.mjs';
import { steamHome, T0 } from './steam_home.mjs';

let c, home, save;

const stat = async (body) => {
  const r = await request('/api/stat', { method: 'POST', body: JSON.stringify(body) });
  assert.equal(r.status, 200, r.body);
  return JSON.parse(r.body);
};

before(async () => {
  home = tempHome();
  const h = steamHome(home);
  save = h.cloud('111');  // the active root: it holds the newest character
  put(path.join(save, 'transfer.gsh'), 'stash', T0);
  put(path.join(save, 'main/_Newest/levels_world001.map/Elite/map.fow'), 'fog');
  put(path.join(save, 'main/_Newest/levels_world001.map/Normal/notes.txt'), 'not a mark');
  put(path.join(save, 'main/_Newest/levels_other/x.gdc'));
  put(path.join(save, 'formulas/x.gdc'));
  put(path.join(save, 'user/a/b/c/d/deep.gdc'));
  put(path.join(save, 'user/a/b/c/d/e/deeper.gdc'));
  put(path.join(home, 'outside/_Far/player.gdc'));
  fs.symlinkSync(path.join(home, 'outside/_Far'), path.join(save, 'main/_Far'));
  fs.symlinkSync(path.join(save, 'main'), path.join(save, 'main/_Cloud/loop'));
  c = await startCompanion({ home });
});
after(async () => {
  await c?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the tree is listed with its stamp, and again only once the stamp moved', async () => {
  const first = await stat({ root: 'saves', p: ['main/_Cloud/player.gdc'], tree: '' });
  assert.deepEqual(first.files.map((f) => f.p), ['main/_Cloud/player.gdc', 'main/_Newest/player.gdc', 'transfer.gsh', 'user/a/b/c/d/deep.gdc']);
  assert.deepEqual(first.files[2], { p: 'transfer.gsh', size: 5, mtime: T0 });
  assert.deepEqual(first.played, { 'main/_Newest': [1] });
  assert.deepEqual(first.stamps, [{ size: 10, mtime: T0 }]);
  assert.match(first.tree, /^[0-9a-f]{64}$/);

  // At rest, and with a save rewritten: the stamp alone, beside the new time.
  const rest = await stat({ root: 'saves', p: ['main/_Cloud/player.gdc'], tree: first.tree });
  assert.deepEqual(rest, { tree: first.tree, stamps: [{ size: 10, mtime: T0 }] });
  put(path.join(save, 'main/_Cloud/player.gdc'), 'cloud hero, level 2', T0 + 4000);
  assert.deepEqual(await stat({ root: 'saves', p: ['main/_Cloud/player.gdc'], tree: first.tree }),
    { tree: first.tree, stamps: [{ size: 19, mtime: T0 + 4000 }] });

  // A new character: the tree again, with it.
  put(path.join(save, 'main/_New/player.gdc'), 'new', T0 + 8000);
  const grown = await stat({ root: 'saves', p: [], tree: first.tree });
  assert.notEqual(grown.tree, first.tree);
  assert.deepEqual(grown.files.find((f) => f.p === 'main/_New/player.gdc'), { p: 'main/_New/player.gdc', size: 3, mtime: T0 + 8000 });
  fs.rmSync(path.join(save, 'main/_New'), { recursive: true });
  assert.equal((await stat({ root: 'saves', p: [], tree: grown.tree })).tree, first.tree);

  // A page older than the tree gets the times alone; a tree that isn't a stamp is refused.
  assert.deepEqual(await stat({ root: 'saves', p: ['main/_Cloud/player.gdc'] }), [{ size: 19, mtime: T0 + 4000 }]);
  const bad = await request('/api/stat', { method: 'POST', body: JSON.stringify({ root: 'saves', p: [], tree: 1 }) });
  assert.deepEqual([bad.status, bad.body], [400, 'bad request\n']);
});

test("the companion's tree holds what the page's own walk through /api/ls finds", async () => {
  const page = await loadModules(['app/handles.js', 'sync/folder.js'], {
    appFetch: (url, init = {}) => fetch(`http://${HOST}${url}`, { ...init, headers: { 'X-CK': '1', ...init.headers } }),
    async replyError(r) {
      return Object.assign(new Error((await r.text()).trim()), { name: r.status === 404 ? 'NotFoundError' : 'Error' });
    },
  });
  const dir = page.appDirHandle('saves');
  const seen = (found) => found.map((f) => [f.path, f.folder, f.handle.path, f.stash || f.storage || f.played]).sort();
  const walked = seen(await page.scanFolder(dir));
  const survey = await dir.survey([], '');
  assert.deepEqual(seen(page.foundInListing(dir, survey.listing)), walked);
  assert.deepEqual(walked.find((f) => f[0] === 'saves/transfer.gsh'), ['saves/transfer.gsh', 'saves', 'transfer.gsh', 'hc']);
  assert.deepEqual(survey.times.get('main/_Newest/player.gdc'), (await stat({ root: 'saves', p: ['main/_Newest/player.gdc'] }))[0].mtime);
});

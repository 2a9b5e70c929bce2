// A save folder stored by an older version, which never checked it (a whole
// disk): checked at start by the rule a newly picked folder meets, let go with
// a log line, and said in the app panel, so the page never walks the disk.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { dataDir, put, request, root, startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';

const home = tempHome();
const REASON = 'That folder holds no Grim Dawn characters (no readable player.gdc inside).';
let companion;
let browser;
let page;
let listings = 0;

before(async () => {
  put(path.join(dataDir(home), 'config.json'), JSON.stringify({ saveRoot: 'chosen', saveDir: '/' }));
  companion = await startCompanion({ home });
  browser = await launch();
  page = await newPage(browser);
  page.on('request', (r) => { if (/\/api\/(ls|stat)\b/.test(r.url())) listings++; });  // a walk, by the page or by the companion
  await page.goto(APP_URL);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('a stored folder "/" is let go at start, logged, and the panel says why', async () => {
  assert.match(companion.log(), new RegExp(`save folder / let go: ${REASON.replace(/[.()]/g, '\\$&')}$`, 'm'));
  assert.equal(fs.readFileSync(path.join(dataDir(home), 'config.json'), 'utf8'), '{}');
  const info = JSON.parse((await request('/api/info')).body);
  assert.deepEqual([info.saveDir, info.saveRoot, info.saveDirDropped], ['', '', { path: '/', reason: REASON }]);

  await page.click('#syncSetup');
  await page.waitForFunction(() => !document.querySelector('#appSaveInErr').hidden);
  assert.equal(await page.textContent('#appSaveInErr'), `Cairnkeeper no longer follows /, the save folder picked before: ${REASON}`);
  assert.equal(listings, 0, 'the disk was walked');
  fs.mkdirSync(path.join(root, 'screenshots'), { recursive: true });
  await page.locator('#appPanel').screenshot({ path: path.join(root, 'screenshots', 'stored-folder-let-go.png') });
});

// The download page of a signed release, as a player meets it: every link and
// picture found inside the release's site folder, nothing asked of the
// internet, the sizes and SHA-256 digests it shows those of the files served,
// and readable at 400 px. Writes screenshots/download-*.png.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { root } from '../companion/harness.mjs';
import { fakeRelease, PROGRAM_BYTES, tempDir, version } from '../release/fake-release.mjs';
import { launch, newPage, staticHost } from './browser.mjs';

const out = path.join(root, 'screenshots');
let browser, host, site;
before(async () => {
  site = await fakeRelease(tempDir('ck-download-'), crypto.generateKeyPairSync('ec', { namedCurve: 'prime256v1' }).privateKey);
  host = await staticHost(site);
  browser = await launch();
  fs.mkdirSync(out, { recursive: true });
});
after(async () => {
  await browser?.close();
  await host?.close();
  fs.rmSync(site, { recursive: true, force: true });
});

// The page opened at `width`, with every request it made.
async function open(width) {
  const page = await newPage(browser, { width, height: 900 });
  page.requested = [];
  page.on('request', (r) => page.requested.push(r.url()));
  await page.goto(host.url + 'download.html');
  await page.evaluate(() => document.fonts.ready);
  return page;
}

test('every link and picture of the download page is in the release, and nothing comes from outside', async () => {
  const page = await open(1280);
  const refs = await page.$$eval('a[href], img[src], link[href]', (els) => els.map((e) => e.getAttribute('href') ?? e.getAttribute('src')));
  assert.ok(refs.length > 10);
  for (const ref of refs) {
    const url = new URL(ref, host.url + 'download.html');
    assert.equal(url.origin, new URL(host.url).origin, `${ref} leads outside`);
    assert.ok(fs.statSync(path.join(site, decodeURIComponent(url.pathname))).isFile(), `${ref} isn't in the release`);
  }
  for (const name of ['SHA256SUMS', 'SHA256SUMS.sig', 'cairnkeeper-release.pem', 'verify.sh', 'Cairnkeeper.exe', 'cairnkeeper'])
    assert.ok(refs.includes(`download/${name}`), `no link to ${name}`);
  assert.ok(page.requested.every((u) => u.startsWith(host.url)), page.requested.join(' '));
  assert.equal(await page.$eval('.shot img', (i) => i.naturalWidth), 1280);
  await page.screenshot({ path: path.join(out, 'download-wide.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the sizes and digests shown are those of the files served, and SHA256SUMS agrees', async () => {
  const page = await open(1280);
  const cards = await page.$$eval('.get', (els) => els.map((c) => ({
    href: c.querySelector('a.btn').getAttribute('href'),
    facts: Object.fromEntries([...c.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent])),
  })));
  const sums = fs.readFileSync(path.join(site, 'download/SHA256SUMS'), 'utf8');
  assert.equal(cards.length, 2);
  for (const { href, facts } of cards) {
    const name = path.basename(href);
    const served = Buffer.from(await (await fetch(host.url + href)).arrayBuffer());
    assert.ok(served.equals(PROGRAM_BYTES[name]), name);
    const sha = crypto.createHash('sha256').update(served).digest('hex');
    assert.equal(facts.Version, version);
    assert.equal(facts['SHA-256'], sha);
    assert.match(facts.Size, new RegExp(`\\(${served.length.toLocaleString('en-US')} bytes\\)$`));
    assert.ok(sums.includes(`${sha}  ${name}\n`), name);
  }
  await page.context().close();
});

test('at 400 px the download page reads without sideways scrolling', async () => {
  const page = await open(400);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 400), 'scrolls sideways');
  // Every text box stays inside the window, and no text is smaller than 12 px.
  const outside = await page.$$eval('h1, h2, h3, p, li, dt, dd, pre, a.btn, code', (els) =>
    els.filter((e) => { const r = e.getBoundingClientRect(); return r.width && (r.left < 0 || r.right > 400.5); }).map((e) => e.textContent.slice(0, 40)));
  assert.deepEqual(outside, []);
  const smallest = await page.$$eval('p, li, dd, code', (els) => Math.min(...els.map((e) => parseFloat(getComputedStyle(e).fontSize))));
  assert.ok(smallest >= 12, `${smallest} px text`);
  await page.screenshot({ path: path.join(out, 'download-narrow.png'), fullPage: true });
  await page.context().close();
});

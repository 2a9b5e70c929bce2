// The Journey of characters as a player brings them: one read once when the
// tracker met it (a point, not nothing), compared with others that were read
// once or died, by play time or by level reached, the choice kept across a
// reload; difficulties the save only unlocks said so; the milestones whole
// at 400 px; the time axis in hours and minutes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, withWebHost } from './browser.mjs';
import { encode } from '../../site/src/journey/journal.js';

const T = 1767225600;
const H = 3600;
const empty = () => ({ normal: {}, elite: {}, ultimate: {} });
const char = (id, name, level, journal, extra = {}) => ({
  id, name, cls: '', level, status: 'alive', created: 1, done: empty(), bonus: 0, hc: true, link: `main/_${name}`,
  journal: encode(journal), entered: 0, snap: { greatestDifficulty: 0, stats: { playTime: journal[journal.length - 1][2] } }, ...extra,
});
const STATE = {
  active: 'tess',
  chars: [
    // First seen at level 28 after 1 h 45 m; its save lets it enter every difficulty.
    char('tess', 'Tess', 28, [['f', T, 105 * 60, 28, 0, 0, 0, 0, 0]], { snap: { greatestDifficulty: 2, stats: { playTime: 105 * 60 } } }),
    char('run', 'Runa', 52, [['f', T, 0, 1, 0, 0, 0, 0, 0], ['l', T + 10, 30 * 60, 20], ['l', T + 20, 75 * 60, 52]]),
    char('gone', 'Gone', 40, [['f', T, 90 * 60, 40, 0, 0, 0, 1, 0], ['h', T, 90 * 60, 40]], { status: 'fallen', deathLevel: 40 }),
    char('far', 'Farland', 90, [['f', T, 34 * H, 90, 1, 0, 0, 0, 0]], { entered: 1, snap: { greatestDifficulty: 2, stats: { playTime: 34 * H } } }),
  ],
};

const env = withWebHost();

async function open(viewport) {
  const page = await newPage(env.browser, viewport);
  await page.addInitScript((s) => localStorage.getItem('qarn-tracker-v1') || localStorage.setItem('qarn-tracker-v1', s), JSON.stringify(STATE));
  await page.goto(env.host.url + '#journey/tess');
  await page.waitForSelector('#journeyView .jr-plot');
  return page;
}
const ticks = (page) => page.$$eval('.jr-plot .jr-tick', (els) => els.map((e) => e.textContent));

test('a character read once is a point; compared runs read once or fallen are points too; the axis spans what is drawn', async () => {
  const page = await open();
  assert.equal(await page.locator('.jr-dot.own[data-run="tess"]').count(), 1, 'first seen at level 28, 1 h 45 m: a point');
  assert.match(await page.textContent('.jr-dot.own title'), /^Tess: read once, at level 28$/);
  for (const id of ['run', 'gone']) await page.check(`[data-compare="${id}"]`);
  await page.waitForSelector('.jr-dot.other[data-run="gone"]');
  assert.equal(await page.locator('.jr-line.other[data-run="run"]').count(), 1);
  // The fallen run's † stands over its point, not in the air.
  const [dot, dagger] = await Promise.all([page.locator('.jr-dot[data-run="gone"]').boundingBox(), page.locator('.jr-fell').boundingBox()]);
  const mid = (b) => [b.x + b.width / 2, b.y + b.height / 2];
  const [[dx, dy], [fx, fy]] = [mid(dot), mid(dagger)];
  assert.ok(Math.abs(dx - fx) < 2 && fy < dy - dot.height / 2, `the † over the point (${[dx, dy]} / ${[fx, fy]})`);
  // Runs of at most 1 h 45 m: the axis ends there, labelled in hours and minutes.
  const times = (await ticks(page)).filter((t) => /[hm]$/.test(t));
  assert.deepEqual(times, ['0 m', '15 m', '30 m', '45 m', '1 h', '1 h 15 m', '1 h 30 m', '1 h 45 m']);
  assert.ok(!times.some((t) => /\d\.\d/.test(t)), `no decimal hours: ${times.join(', ')}`);

  // A far run read once at 34 h is drawn, so the axis reaches it.
  await page.check('[data-compare="far"]');
  await page.waitForSelector('.jr-dot.other[data-run="far"]');
  const [far, frame] = await Promise.all([page.locator('.jr-dot[data-run="far"]').boundingBox(), page.locator('.jr-plot').boundingBox()]);
  assert.ok(far.x + far.width <= frame.x + frame.width, 'the far point inside the plot');
  await page.context().close();
});

test('runs compare by level reached; the chosen runs and the axes outlive a reload', async () => {
  const page = await open();
  await page.check('[data-compare="run"]');
  await page.click('[data-journey-by="level"]');
  await page.waitForSelector('.jr-plot[aria-label="Play time over level reached"]');
  assert.equal(await page.getAttribute('[data-journey-by="level"]', 'aria-pressed'), 'true');
  const levels = (await ticks(page)).filter((t) => /^\d+$/.test(t));
  assert.deepEqual(levels, ['1', '25', '50', '75', '100'], 'levels along the bottom');
  // Runa's line ends farther right than Tess's point: she got further.
  const [runa, tess] = await Promise.all([page.locator('.jr-line[data-run="run"]').boundingBox(), page.locator('.jr-dot[data-run="tess"]').boundingBox()]);
  assert.ok(runa.x + runa.width > tess.x + tess.width, 'the run that got further ends further right');
  await page.reload();
  await page.waitForSelector('#journeyView .jr-plot');
  assert.equal(await page.isChecked('[data-compare="run"]'), true, 'the chosen run is kept');
  assert.equal(await page.getAttribute('.jr-plot', 'aria-label'), 'Play time over level reached', 'and the axes');
  assert.equal(await page.locator('.jr-line[data-run="run"]').count(), 1);
  await page.context().close();
});

test('a difficulty only the save unlocks says "unlocked"; the milestones are whole at 400 px', async () => {
  const page = await open({ width: 400, height: 800 });
  for (const id of ['run', 'far']) await page.check(`[data-compare="${id}"]`);
  const rows = await page.$$eval('.jr-miles tbody tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  assert.deepEqual(rows.map((r) => [r[0], r[4], r[5]]), [['Tess', 'unlocked', 'unlocked'], ['Runa', '–', '–'], ['Farland', '≤ 34 h 0 m', 'unlocked']]);
  const fit = await page.$eval('.jr-compare', (card) => {
    const right = card.getBoundingClientRect().right;
    return { cells: [...card.querySelectorAll('.jr-miles th, .jr-miles td')].filter((c) => c.getBoundingClientRect().right > right + 0.5).length,
      scroll: card.scrollWidth - card.clientWidth };
  });
  assert.deepEqual(fit, { cells: 0, scroll: 0 }, '"Shrines / h" and every cell inside the card');
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 400);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

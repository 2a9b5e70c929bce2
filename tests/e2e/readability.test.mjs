// Readability against the real companion, wide and narrow: every text's
// contrast with what lies behind it, whole names in the character selector,
// placeholders that fit, and paths that wrap only after a separator.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost, toastSays } from './browser.mjs';
import { steamCloudSaves, writeSave } from './saves.mjs';

const home = tempHome();
const cloud = steamCloudSaves(home);
let companion;
let browser;

before(async () => {
  writeSave(cloud, '_Kyzrah', { name: 'Kyzrah the Unbroken', level: 71, masteries: ['01', '03'], shrines: { normal: [1515] } });
  writeSave(cloud, '_Bo', { name: 'Bo', level: 44, deaths: 1 });
  companion = await startCompanion({ home });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

// Texts under 4.5:1 against their background (WCAG AA for normal-size text):
// the colour and the element's opacity laid over the first opaque background
// behind it, translucent ones between composed in. Disabled controls are exempt.
// Measured in a moment when nothing fades (a toast that a sync raises may be
// fading in or out at any time), in the same task as that check.
const lowContrast = async (page) => (await page.waitForFunction(() => {
  if (document.getAnimations().some((a) => a.transitionProperty === 'opacity' && a.playState === 'running')) return false;
  const rgba = (s) => {
    const m = /rgba?\(([^)]+)\)/.exec(s);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3])).concat(1);
  const lum = (c) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const x = v / 255;
      return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
  const backdrop = (el) => {
    const layers = [];
    let opacity = 1;
    for (let e = el; e; e = e.parentElement) {
      const cs = getComputedStyle(e);
      opacity *= Number(cs.opacity);
      const c = rgba(cs.backgroundColor);
      if (c && c[3] > 0 && layers.every((l) => l[3] < 1)) layers.push(c);
    }
    let bg = rgba(getComputedStyle(document.documentElement).backgroundColor);
    for (const l of layers.reverse()) bg = over(l, bg);
    return { bg, opacity };
  };
  const seen = new Set();
  const bad = [];
  const check = (el, color, what) => {
    const { bg, opacity } = backdrop(el);
    const fg = rgba(color);
    const r = ratio(over([fg[0], fg[1], fg[2], fg[3] * opacity], bg), bg);
    if (r < 4.5) bad.push(`${what} ${r.toFixed(2)}:1 (${color})`);
  };
  const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) {
    const el = n.parentElement;
    if (!n.textContent.trim() || seen.has(el) || el.closest('svg, .sr, :disabled, option, script, style')) continue;
    seen.add(el);
    const box = el.getBoundingClientRect();
    if (box.width < 2 || !el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    check(el, getComputedStyle(el).color, `“${n.textContent.trim().slice(0, 40)}”`);
  }
  for (const el of document.querySelectorAll('input[placeholder]:not(:disabled)')) {
    if (el.checkVisibility() && !el.value) check(el, getComputedStyle(el, '::placeholder').color, `placeholder of #${el.id}`);
  }
  return bad;
})).jsonValue();

// The characters after which a text element's lines break.
const breaksAfter = (page, sel) => page.$eval(sel, (el) => {
  const after = [];
  let top = null;
  let prev = '';
  const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) {
    for (let i = 0; i < n.length; i++) {
      const r = document.createRange();
      r.setStart(n, i);
      r.setEnd(n, i + 1);
      const rect = r.getClientRects()[0];
      if (!rect) continue;
      if (top !== null && rect.top > top + 2) after.push(prev);
      top = rect.top;
      prev = n.textContent[i];
    }
  }
  return after;
});

// Placeholders wider than their field.
const cutPlaceholders = (page) => page.$$eval('input[placeholder]', (els) => els.filter((el) => el.checkVisibility()).filter((el) => {
  const cs = getComputedStyle(el);
  const ctx = document.createElement('canvas').getContext('2d');
  ctx.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
  return ctx.measureText(el.placeholder).width > el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
}).map((el) => el.id));

// A select shows its chosen option's whole text (the arrow takes 24 px).
async function assertWholeChoice(page, sel) {
  const { text, room } = await page.$eval(sel, (el) => {
    const ctx = document.createElement('canvas').getContext('2d');
    const cs = getComputedStyle(el);
    ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    return { text: ctx.measureText(el.selectedOptions[0].text).width, room: el.clientWidth - parseFloat(cs.paddingLeft) - 24 };
  });
  assert.ok(text <= room, `${sel} shows ${text} px of its choice in ${room} px`);
}

for (const [size, viewport] of [['wide', { width: 1440, height: 900 }], ['narrow', { width: 400, height: 800 }]]) {
  test(`${size}: all text reads at 4.5:1, names and placeholders whole, paths wrap at separators`, async () => {
    const page = await newPage(browser, viewport);
    await page.goto(APP_URL);
    await page.waitForFunction(() => ck.get().chars.some((c) => c.name === 'Kyzrah the Unbroken'));
    await page.selectOption('#charSel', { label: 'Kyzrah the Unbroken' });
    await page.fill('#search', 'no such shrine');  // the "nothing to show" line too
    assert.deepEqual(await lowContrast(page), [], 'tracker');
    assert.deepEqual(await cutPlaceholders(page), []);

    await assertWholeChoice(page, '#charSel');

    if (await page.isHidden('#syncSetup')) await page.click('#syncMin');
    await page.click('#syncSetup');
    assert.deepEqual(await lowContrast(page), [], 'Sync options');
    await assertWholeChoice(page, '#appSaves');
    assert.deepEqual(await cutPlaceholders(page), []);
    assert.match(await page.textContent('#appSavePath'), /^~\/\.local\/share\/Steam\/userdata\/40001\/219990\/remote\/save$/);
    for (const c of await breaksAfter(page, '#appSavePath')) assert.equal(c, '/', 'a path breaks after a separator');
    await page.keyboard.press('Escape');

    await page.click('#hallLink');
    await page.waitForSelector('.grave');
    assert.deepEqual(await lowContrast(page), [], 'Hall');
    await page.click('.grave [data-build]');
    assert.deepEqual(await lowContrast(page), [], 'build dialog');
    for (const c of await breaksAfter(page, '#buildPath')) assert.equal(c, '/', 'the save path breaks after a separator');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('web mode at 400 px: the build dialog gives the usual save path whole and wraps its hint', async () => {
  const host = await staticHost();
  const page = await newPage(browser, { width: 400, height: 800 });
  try {
    const grave = { id: 'k', name: 'Kessa', level: 52, status: 'fallen', created: 1, hc: true, link: 'main/_Kessa',
      done: { normal: {}, elite: {}, ultimate: {} }, bonus: 0, diedAt: 1 };
    await page.addInitScript((s) => localStorage.setItem('qarn-tracker-v1', s), JSON.stringify({ chars: [grave] }));
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.goto(host.url + '#fallen');
    await page.click('.grave [data-build]');
    await page.click('#buildCopy');
    await toastSays(page, 'Path copied');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('#toast')).opacity === '1');  // the toast itself is measured
    assert.deepEqual(await lowContrast(page), []);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      '~/.local/share/Steam/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save/main/_Kessa/player.gdc');
    for (const sel of ['#buildPath', '#buildWhere']) {
      assert.ok(await page.$eval(sel, (el) => el.scrollWidth <= el.clientWidth), `${sel} stays inside the dialog`);
    }
  } finally {
    await page.context().close();
    await host.close();
  }
});

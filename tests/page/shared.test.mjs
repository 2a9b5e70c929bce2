// The page's small shared helpers: escaping and number, time and list formats.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as page from '../../site/src/shell/shared.js';

const group = (n) => n.toLocaleString();

test('esc replaces the five markup characters and writes nothing for a missing value', () => {
  assert.equal(page.esc(`<a href="x">Tom & 'Jerry'</a>`), '&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;');
  assert.equal(page.esc('&amp;'), '&amp;amp;');
  assert.equal(page.esc(42), '42');
  assert.equal(page.esc(null), '');
  assert.equal(page.esc(undefined), '');
});

test('fmt rounds and groups numbers, and writes nothing for anything else', () => {
  assert.equal(page.fmt(1234567.6), group(1234568));
  assert.equal(page.fmt(0), '0');
  for (const v of [undefined, null, NaN, '12', {}]) assert.equal(page.fmt(v), '', String(v));
});

test('fmtTime writes hours and minutes, or minutes alone under an hour', () => {
  assert.equal(page.fmtTime(7500), '2h 5m');
  assert.equal(page.fmtTime(2700), '45m');
  assert.equal(page.fmtTime(59), '0m');
  assert.equal(page.fmtTime(3600 * 1500 + 60), `${group(1500)}h 1m`);
  assert.equal(page.fmtTime(undefined), '');
});

test('dl and box keep only pairs with a value; values are escaped, labels are markup', () => {
  const pairs = [['<i>Kills</i>', '<b>9</b>'], ['Empty', ''], ['None', null], ['Zero', 0]];
  assert.equal(page.dl(pairs), '<dl class="kv"><dt><i>Kills</i></dt><dd>&lt;b&gt;9&lt;/b&gt;</dd><dt>Zero</dt><dd>0</dd></dl>');
  assert.equal(page.dl([['A', ''], ['B', undefined]]), '');
  assert.equal(page.box('Combat & more', [['Deaths', 1]]), '<div class="box"><h4>Combat &amp; more</h4><dl class="kv"><dt>Deaths</dt><dd>1</dd></dl></div>');
  assert.equal(page.box('Nothing', [['A', '']]), '');
});

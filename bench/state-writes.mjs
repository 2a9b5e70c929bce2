// What one changed save posts to the companion and writes to the browser's
// own storage, at 30 and 300 characters with full journals: the page against
// the real companion in Chromium, the bytes of every state write counted.
// "Whole" is the state posted whole (what every change sent before, and still
// what an older companion gets); "change" is what the page sends now: the one
// record put, the rest. In the browser, "before" is the whole state's text,
// which every change wrote to local storage; "now" what the page writes to
// its IndexedDB store.
// Usage: node bench/state-writes.mjs [path/to/cairnkeeper]
import { startCompanion } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { isolate } from './isolated.mjs';
import { character, fullJournal } from './bench-characters.mjs';

isolate(import.meta.url, process.argv.slice(2));

const GOAL_CHANGE_BYTES = 50 * 1024;  // one changed save, everything written
const journal = fullJournal();

const companion = await startCompanion();
const browser = await launch();
try {
  for (const count of [30, 300]) {
    const page = await newPage(browser);
    await page.goto(APP_URL);
    const writes = [];
    page.on('request', (r) => r.method() === 'POST' && /\/api\/state(\/change)?$/.test(r.url()) && writes.push(r.postData().length));
    const chars = Array.from({ length: count }, (_, i) => ({ ...character(i), journal }));
    await page.evaluate(async (cs) => {
      ck.update((s) => { s.chars = cs; });
      await ck.flush(false);
    }, chars);
    // One changed save as sync writes it: that character's record only.
    const oneSave = (whole) => page.evaluate(async (w) => {
      ck.outbox.changeRoute = !w;
      ck.update((s) => { s.chars[7].level += 1; s.chars[7].lastSync += 4000; });
      await ck.flush(false);
      ck.outbox.changeRoute = true;
    }, whole);
    writes.length = 0;
    await oneSave(true);
    const whole = writes.reduce((a, b) => a + b, 0);
    writes.length = 0;
    const storedBefore = await page.evaluate(() => ck.stored().then(() => ck.local.written));
    await oneSave(false);
    const change = writes.reduce((a, b) => a + b, 0);
    const [stored, wholeText] = await page.evaluate(async (was) => {
      await ck.stored();
      return [ck.local.written - was, JSON.stringify(ck.get()).length];
    }, storedBefore);
    const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
    console.log(`${count} characters, one changed save posts: whole ${kb(whole)}, change ${kb(change)} `
      + `(goal: ≤ ${kb(GOAL_CHANGE_BYTES)} for all its writes; the post's share ${change <= GOAL_CHANGE_BYTES ? 'within' : 'OVER'})`);
    console.log(`${count} characters, one changed save writes to the browser's storage: before ${kb(wholeText)} (the whole state), `
      + `now ${kb(stored)} (goal: ≤ ${kb(GOAL_CHANGE_BYTES)} for all its writes; the browser's share ${stored <= GOAL_CHANGE_BYTES ? 'within' : 'OVER'})`);
    await page.context().close();
  }
} finally {
  await browser.close();
  await companion.stop();
}

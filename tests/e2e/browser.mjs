// Shared by the browser tests: Debian's chromium, headless, in a fresh
// profile, driven by playwright-core; and a static web host for web mode.
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { root, startCompanion, tempHome } from '../companion/harness.mjs';
import { saveEnv } from './saves.mjs';
import { staticHost as serveFolder } from '../../tools/static-host.mjs';

export const siteOut = process.env.CK_SITE_OUT || path.join(root, 'build/site');
export const APP_URL = 'http://127.0.0.1:47819/';

export const launchOptions = {
  executablePath: process.env.CK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'],
};

export const launch = () => chromium.launch(launchOptions);

// A page in a context of its own, its uncaught errors collected in `errors`.
// Its goto and reload return once the page has started whole (`started`), as
// a player meets it.
export async function newPage(browser, { width = 1440, height = 920 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  return tracked(context);
}

// A page of a browser over the profile folder `dir`, which a later launch
// over the same folder finds as a player's browser would; close its context
// to close the browser.
export async function profilePage(dir, { width = 1440, height = 920 } = {}) {
  return tracked(await chromium.launchPersistentContext(dir, { ...launchOptions, viewport: { width, height } }));
}

async function tracked(context) {
  context.setDefaultTimeout(10000);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  for (const name of ['goto', 'reload']) {
    const go = page[name].bind(page);
    page[name] = async (...args) => {
      const r = await go(...args);
      await page.evaluate(() => globalThis.ck?.started);  // a page that isn't the tracker has none
      return r;
    };
  }
  return page;
}

// Waits until a sync check that began after this call has ended: the status
// line names the time of each check, and checks come 4 s apart.
export async function checkEnded(page) {
  for (let i = 0; i < 2; i++) {
    const was = await page.textContent('#syncStatus');
    await page.waitForFunction((w) => document.querySelector('#syncStatus').textContent !== w, was, { timeout: 15000 });
  }
}

// Waits until the toast says `text`: many toasts follow a promise (a copy to
// the clipboard, a reply), a moment after the click that asked for them.
export const toastSays = (page, text, options) => page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text, options);

// A plain static web host over a folder, as a web mode user would have it.
export const staticHost = (dir = siteOut) => serveFolder(dir);

// Loads `url` with the page's timers under the test's control: time stands
// still until the test moves it with page.clock.runFor.
export async function pausedClock(page, url) {
  await page.clock.install({ time: new Date('2030-01-01T00:00:00Z') });
  await page.goto(url);
  // A write of the store the start began ends first: its time limit would
  // pass in the jump.
  await page.evaluate(() => globalThis.ck?.local?.flush(false));
  // So does the first check of the saves, whose reads of the browser's store
  // have time limits of their own.
  await page.waitForFunction(() => globalThis.ck?.session?.().sync.phase !== 'reading');
  await page.clock.pauseAt(new Date('2030-01-01T00:01:00Z'));
}

// A browser and the static web host for a test file's tests: started before
// them, closed after; read `browser` and `host` once the tests run.
export function withWebHost() {
  const env = {};
  before(async () => {
    env.host = await staticHost();
    env.browser = await launch();
  });
  after(async () => {
    await env.browser?.close();
    await env.host?.close();
  });
  return env;
}

// A companion over a home of its own and a browser for a test file's tests:
// `prepare(home)` writes the saves and folders first, `ready(env)` (a page
// opened, say) runs once both are up. Read `home`, `companion` and `browser`
// once the tests run; the home goes after them.
export function withCompanion(prepare, ready) {
  const env = { home: tempHome() };
  before(async () => {
    await prepare(env.home);
    env.companion = await startCompanion({ home: env.home, env: saveEnv(env.home) });
    env.browser = await launch();
    await ready?.(env);
  });
  after(async () => {
    await env.browser?.close();
    await env.companion?.stop();
    fs.rmSync(env.home, { recursive: true, force: true });
  });
  return env;
}

// What this browser keeps aside of stored states that couldn't be read.
export const keptAside = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('ck-state');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const req = open.result.transaction('state').objectStore('state').getAll(IDBKeyRange.bound('aside/', 'aside/\uffff'));
    req.onsuccess = () => { open.result.close(); resolve(req.result); };
  };
}));

// Windows as the page sees it, whatever runs the tests: the platform the
// browser reports.
export function asWindows(page) {
  return page.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'Win32' });
    Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => ({ platform: 'Windows' }) });
  });
}

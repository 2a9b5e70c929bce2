// The companion link. Runs first: whether the companion serves this page is
// asked at once (GET /api/info, sent first thing by `shell/early.js`) and
// known when it answers (`appInfo`), so the page never waits on it while it
// loads. Every request to the companion
// carries X-CK, without which it refuses /api/.

// A synchronous GET; the request (status, responseText), or null when it couldn't be made.
export function appXhr(path) {
  try {
    const x = new XMLHttpRequest();
    x.open('GET', path, false);
    x.setRequestHeader('X-CK', '1');
    x.send();
    return x;
  } catch {
    return null;
  }
}

// Told when a request couldn't reach the companion at all (it has stopped).
let onUnreachable = () => {};
export function whenUnreachable(fn) { onUnreachable = fn; }

// fetch with X-CK, JSON as the body's type, then the caller's own headers.
export function appFetch(path, opts = {}) {
  const headers = { 'X-CK': '1' };
  if (opts.body !== undefined) headers['Content-Type'] = 'application/json';
  return fetch(path, { ...opts, headers: { ...headers, ...opts.headers } }).catch((e) => {
    if (e && e.name === 'TypeError') onUnreachable();  // a network failure, not a reply
    throw e;
  });
}

// The reply's text, trimmed, as an error; named as the browser's handles
// name a missing folder or file, so that callers treat both alike.
export async function replyError(r) {
  const e = new Error((await r.text()).trim());
  if (r.status === 404) e.name = 'NotFoundError';
  return e;
}

// The companion serves the page only from here.
export const ON_APP_PORT = location.hostname === '127.0.0.1' && location.port === '47819';

// The companion's information record, or null in web mode (and until `appInfo` settles).
export let APP = null;

// Settles with the companion's record, or null in web mode.
export const appInfo = !ON_APP_PORT ? Promise.resolve(null) : (globalThis.ckEarly?.info ?? appFetch('/api/info'))
  .then((r) => (r.status === 200 ? r.json() : null))
  .then((info) => (info && typeof info === 'object' ? info : null), () => null)
  .then((info) => {
    APP = info;
    if (APP) {
      document.documentElement.classList.add('app');
      document.getElementById('favicon').href = 'assets/app-icon.png';
    }
    return APP;
  });

// The app panel replaces the record after a change of folders.
export function setApp(info) { APP = info; }

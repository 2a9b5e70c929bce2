// The companion link. Runs first: whether the companion serves this page is
// decided once, before the state loads, by a synchronous GET /api/info.
// Every request to the companion carries X-CK, without which it refuses /api/.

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

// The companion's information record, or null in web mode.
export let APP = null;
if (location.hostname === '127.0.0.1' && location.port === '47819') {
  const r = appXhr('/api/info');
  if (r && r.status === 200) {
    try {
      const info = JSON.parse(r.responseText);
      if (info && typeof info === 'object') APP = info;
    } catch {}
  }
}
// The app panel replaces the record after a change of folders.
export function setApp(info) { APP = info; }

if (APP) {
  document.documentElement.classList.add('app');
  document.getElementById('favicon').href = 'assets/app-icon.png';
}

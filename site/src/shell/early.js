// The app script's first lines: where the companion serves the page, its
// record and the stored state are asked for at once, both together, so that
// their answers are on the way while the rest of the script loads
// (`shell/link.js` and `state/store.js` take them from `ckEarly`).
if (location.hostname === '127.0.0.1' && location.port === '47819') {
  const ask = (path) => fetch(path, { headers: { 'X-CK': '1' } });
  globalThis.ckEarly = { info: ask('/api/info'), state: ask('/api/state') };
}

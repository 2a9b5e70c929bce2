// The head's script, before anything else of the page loads: where the
// companion serves the page, its record and the stored state are asked for
// at once, so that their answers are in when the app's script runs
// (`shell/link.js` and `state/state.js` take them from `ckEarly`).
if (location.hostname === '127.0.0.1' && location.port === '47819') {
  const ask = (path) => fetch(path, { headers: { 'X-CK': '1' } });
  globalThis.ckEarly = { info: ask('/api/info'), state: ask('/api/state') };
}

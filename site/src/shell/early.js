// The app script's first lines: where the companion serves the page, its
// record and the stored state are asked for at once, both together, so that
// their answers are on the way while the rest of the script loads
// (`shell/link.js` and `state/store.js` take them from `ckEarly`). When this
// browser's copy is a state the companion stored, local storage holds a hint
// of that state's tag (`TAG_HINT`, kept by `state/browser-copy.js`): asked
// with it, a companion that still holds that state answers 304 and sends none.
export const TAG_HINT = 'ck-state-tag';

if (globalThis.location?.hostname === '127.0.0.1' && location.port === '47819') {
  const ask = (path, headers = {}) => fetch(path, { headers: { 'X-CK': '1', ...headers } });
  globalThis.ckEarly = { info: ask('/api/info'), state: ask('/api/state', stateTag()) };
}

function stateTag() {
  let hint = null;
  try {
    hint = localStorage.getItem(TAG_HINT);
  } catch {}  // storage refused: no hint
  return /^"[!#-~]{1,100}"$/.test(hint ?? '') ? { 'If-None-Match': hint } : {};
}

// The header's reload button: flush the state, let the companion fetch the
// newest page and, when it is replacing itself with a newer version, wait up
// to 60 × 500 ms for the new one to answer; then reload whatever happened.
import { $, toast } from '../shell/shared.js';
import { APP, appFetch } from '../shell/link.js';
import { appFlush } from '../state/store.js';

const UPDATE_TRIES = 60;
const UPDATE_WAIT_MS = 500;

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Until a companion whose version differs from `was` answers, or the tries run out.
async function awaitNewVersion(was) {
  for (let i = 0; i < UPDATE_TRIES; i++) {
    await pause(UPDATE_WAIT_MS);
    try {
      const r = await appFetch('/api/info');
      if (r.ok && (await r.json()).version !== was) return;
    } catch {}  // the companion restarting
  }
}

async function appReload() {
  const b = $('#appReload');
  if (b.classList.contains('spin')) return;
  b.classList.add('spin');
  await appFlush(false);
  try {
    const r = await appFetch('/api/update', { method: 'POST' });
    const reply = r.ok ? await r.json() : null;
    if (reply && reply.app) {
      toast(`Updating Cairnkeeper to v${reply.app}…`);
      await awaitNewVersion(APP.version);
    }
  } catch {}  // no update: the reload still brings the newest page
  location.reload();
}

export function init() {
  $('#appReload').addEventListener('click', appReload);
}

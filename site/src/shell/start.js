// Start-up, once the tables, state, renderers, Sync and Game are defined: the
// addresses, the stored state drawn before anything else, then the rest
// (`then`) once that has been painted. Until the state is drawn the root
// carries `starting`, under which the page shows only its header, never an
// empty tracker that isn't true.
import { $ } from './shared.js';
import { S, cleanState, load } from '../state/state.js';
import { applyAddresses } from './settings.js';
import { route } from './router.js';
import { setSyncMin } from '../sync/card.js';
import { showUnreadable } from '../state/rescue.js';
import { mergeDuplicates } from '../sync/duplicates.js';

// A task that runs once the browser has painted, where it can tell.
const afterPaint = () => new Promise((resolve) => {
  if (globalThis.scheduler?.postTask) scheduler.postTask(resolve, { priority: 'background' });
  else setTimeout(resolve);
});

// Settles once the page has started whole (the browser tests wait on it).
export let started = null;

export function start(then) {
  applyAddresses();
  started = load().then(() => {
    showUnreadable();
    cleanState();
    mergeDuplicates();
    $('#syncLayout').value = S.syncLayout || '';
    setSyncMin(!!S.syncMin);
    // Synced characters keep the page as synced until sync says otherwise.
    document.body.classList.toggle('synced', S.chars.some((c) => c && c.link));
    route();
    document.documentElement.classList.remove('starting');
  }).then(afterPaint).then(then);
}

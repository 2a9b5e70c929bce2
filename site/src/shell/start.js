// Start-up, once every module has been started: the addresses, the stored
// state drawn before anything else, then the rest (`then`) once that has
// been painted. Until the state is drawn the root carries `starting`, under
// which the page shows only its header, never an empty tracker that isn't true.
import { applyAddresses } from './settings.js';
import { route } from './router.js';
import { get, load } from '../state/store.js';
import { cleanState } from '../state/characters.js';
import { set } from '../state/session.js';
import { showUnreadable } from './unreadable-note.js';
import { mergeDuplicates } from '../sync/duplicates.js';

// A task that runs once the browser has painted, where it can tell.
const afterPaint = () => new Promise((resolve) => {
  if (globalThis.scheduler?.postTask) scheduler.postTask(resolve, { priority: 'background' });
  else setTimeout(resolve);
});

// Settles once the stored state is drawn and `then` has run its first steps.
export function start(then) {
  applyAddresses();
  return load().then(() => {
    showUnreadable();
    cleanState();
    mergeDuplicates();
    // Synced characters keep the page as synced until sync says otherwise.
    set({ synced: get().chars.some((c) => c && c.link) });
    route();
    document.documentElement.classList.remove('starting');
  }).then(afterPaint).then(then);
}

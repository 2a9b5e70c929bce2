// The companion's save folder as sync reads it. "Automatic" follows the
// folder played last, so the companion may move to another folder between
// two checks. Its replies name the folder they came from; once one names
// another, sync starts over there: the old folder's files are no longer
// asked for, and the status line counts and names the folder in use.
import { APP, appFetch } from '../shell/link.js';
import { Sync } from '../sync/sync.js';
import { appDirHandle } from './handles.js';
import { takeApp } from '../state/session.js';

function rootLabel(id) {
  const r = (APP.roots || []).find((x) => x.id === id);
  return r ? r.label : '';
}

export function saveRootHandle() {
  const watch = { id: APP.active || '', moved: false, onMove: followMovedRoot };
  const h = appDirHandle('saves', '', watch);
  Object.defineProperty(h, 'label', { get: () => rootLabel(watch.id) });
  return h;
}

// Sync moves at once, so that the old folder's check ends at its next step;
// the panel follows once the companion's information has been read again.
function followMovedRoot(id) {
  APP.active = id;
  Sync.startWith(saveRootHandle(), true);
  appFetch('/api/info').then((r) => (r.ok ? r.json() : null)).then((info) => {
    if (!info) return;
    takeApp(info);
  }).catch(() => {});
}

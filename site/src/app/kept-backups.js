// The daily backups the companion keeps of the stored state: their list,
// and one of them as the state text it holds.
import { APP, appFetch, replyError } from '../shell/link.js';

// [{ name, day, size }], newest first; none in web mode, nor from a
// companion that keeps no list.
export async function keptBackups() {
  if (!APP) return [];
  const r = await appFetch('/api/backups');
  if (r.status === 404) return [];
  if (!r.ok) throw await replyError(r);
  return r.json();
}

// The state text of the backup named `name`.
export async function keptBackupText(name) {
  const r = await appFetch('/api/backup?name=' + encodeURIComponent(name));
  if (!r.ok) throw await replyError(r);
  return r.text();
}

// Which character the tracker shows, and on which difficulty. Until the
// player picks one, sync shows the character whose save was written last;
// each character keeps its own difficulty tab. Each takes the state to
// change, inside an update.
import { DIFFS } from '../tracker/catalogue.js';

// The tab a character opens on: the one it was last shown on, else the
// difficulty its save was last played on, else Normal.
export function tabFor(c) {
  const keys = DIFFS.map((d) => d.key);
  if (c && keys.includes(c.diff)) return c.diff;
  const last = String(c?.snap?.lastDifficulty || '').toLowerCase();
  return keys.includes(last) ? last : 'normal';
}

// Makes `c` (or none) the active character, on its own tab.
export function showChar(s, c) {
  s.active = c ? c.id : null;
  s.diff = tabFor(c);
}

// The player's own choice: from now on sync leaves the selection alone.
export function chooseChar(s, c) {
  delete s.autoActive;
  showChar(s, c);
}

// Sync's choice while the player has made none: the synced character whose
// save was written last, living ones before graves.
export function followNewest(s) {
  const synced = s.chars.filter((c) => c && c.link);
  const living = synced.filter((c) => c.status !== 'fallen');
  const pool = living.length ? living : synced;
  if (!pool.length) return;
  const newest = pool.reduce((a, b) => ((Number(b.lastSync) || 0) > (Number(a.lastSync) || 0) ? b : a));
  s.autoActive = true;
  showChar(s, newest);
}

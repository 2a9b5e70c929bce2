// A file name for what leaves the page from a grave: the character's name and
// the local day it fell, as in "Bettany 2026-03-10.gdc".
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f]/g;  // eslint-disable-line no-control-regex

export function graveFileName(c, ext) {
  const name = String(c.name ?? '').replace(UNSAFE, '_').replace(/[. ]+$/, '').trim() || 'Fallen';
  const d = c.diedAt ? new Date(c.diedAt) : null;
  const day = d && !Number.isNaN(d.getTime())
    ? ` ${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}` : '';
  return `${name}${day}.${ext}`;
}

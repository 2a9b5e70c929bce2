// A file name for what leaves the page from a grave: the character's name and
// the local day it fell, as in "Bettany 2026-03-10.gdc".
// Characters no file name on Windows may hold.
const unsafe = (ch) => ch < ' ' || '<>:"/\\|?*'.includes(ch);

export function graveFileName(c, ext) {
  const name = [...String(c.name ?? '')].map((ch) => (unsafe(ch) ? '_' : ch)).join('').replace(/[. ]+$/, '').trim() || 'Fallen';
  const d = c.diedAt ? new Date(c.diedAt) : null;
  const day = d && !Number.isNaN(d.getTime())
    ? ` ${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}` : '';
  return `${name}${day}.${ext}`;
}

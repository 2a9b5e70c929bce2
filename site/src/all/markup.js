// The markup of the view of every character, as text: the rows, the lines
// of who is closest, the offerings with what each mode holds. Pure: every
// text from the state or a save passes through `esc`.
import { esc } from '../shell/shared.js';
import { DIFFS } from '../tracker/catalogue.js';
import { MODE_WORDS } from './rows.js';

const COLUMNS = [
  { key: 'name', label: 'Name' }, { key: 'cls', label: 'Class' }, { key: 'level', label: 'Level' },
  { key: 'mode', label: 'Mode' }, { key: 'played', label: 'Last played' },
  ...DIFFS.map((d) => ({ key: d.key, label: d.label })),
];

const n = (x) => Number(x).toLocaleString('en-US');
const shrines = (k) => (k === 1 ? '1 shrine' : `${n(k)} shrines`);

export function headHTML(sort) {
  return COLUMNS.map((col) => {
    const on = col.key === sort.key;
    const aria = on ? ` aria-sort="${sort.dir === 1 ? 'ascending' : 'descending'}"` : '';
    const arrow = on ? `<span class="al-arrow" aria-hidden="true">${sort.dir === 1 ? '▲' : '▼'}</span>` : '';
    return `<th scope="col"${aria}><button type="button" class="al-sort" data-alsort="${col.key}">${col.label}${arrow}</button></th>`;
  }).join('') + '<th scope="col"><span class="sr">Open</span></th>';
}

const played = (ms) => (ms ? new Date(ms).toLocaleString('en-GB', { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' }) : '—');

function diffCell(p) {
  if (!p.left) return '<span class="al-done">✓ all restored</span>';
  const pts = p.points ? `+${n(p.points)} devotion` : 'at the cap';
  return `<b>${n(p.left)}</b> left <span class="al-pts">${pts}</span>`;
}

// One row per character; `mine` tells which can open on the tracker and
// its Journey (the tracker's own characters), the others open their map.
export function rowsHTML(rows, mine) {
  if (!rows.length) return `<tr class="al-empty"><td colspan="${COLUMNS.length + 1}">No character matches the filter.</td></tr>`;
  return rows.map((r) => {
    const id = esc(r.c.id);
    const own = mine(r.c);
    const open = own ? `data-altrack="${id}"` : `data-left="${id}"`;
    const title = own ? `Open ${r.name} on the tracker` : `Show what ${r.name} has left on the map`;
    const links = (own ? `<button class="btn small" type="button" data-altrack="${id}">Tracker</button><button class="btn small" type="button" data-journey="${id}">Journey</button>` : '')
      + `<button class="btn small" type="button" data-left="${id}">Shrines left</button>`;
    return `<tr class="al-row mode-${r.mode}" ${open}>
      <th scope="row" data-label="Name"><button class="linkish al-name" type="button" ${open} title="${esc(title)}">${esc(r.name)}</button></th>
      <td data-label="Class" class="al-cls">${esc(r.cls) || '<span class="muted">—</span>'}</td>
      <td data-label="Level" class="al-num al-lvl">${n(r.level)}</td>
      <td data-label="Mode" class="al-modec"><span class="al-mode ${r.mode}">${MODE_WORDS[r.mode]}</span></td>
      <td data-label="Last played" class="al-played">${esc(played(r.played))}</td>
      ${DIFFS.map((d) => `<td data-label="${d.label}" class="al-diff al-${d.key}">${diffCell(r.per[d.key])}</td>`).join('')}
      <td class="al-links">${links}</td></tr>`;
  }).join('');
}

// The lines of who is closest and what is lacked most, per difficulty.
export function nearHTML(lines) {
  return lines.map((l) => `<p class="al-near-line"><span>${esc(l.near)}</span>${l.lacked ? `<span class="al-lack">${esc(l.lacked)}</span>` : ''}</p>`).join('');
}

const PLACE = { shared: 'shared stash', storage: 'Smuggler\'s storage' };

function holdsHTML(m) {
  const want = `<span class="al-want">${shrines(m.shrines)}</span>`;
  if (m.total === null) return want;
  if (!m.total) return `${want} · <span class="held none">none held</span>`;
  const parts = ['shared', 'storage'].filter((p) => m[p]).map((p) => `${n(m[p])} in the ${PLACE[p]}`)
    .concat(m.chars.map((x) => `${esc(x.c.name)}: ${[x.bags ? `${n(x.bags)} in bags` : '', x.stash ? `${n(x.stash)} in stash` : ''].filter(Boolean).join(', ')}`));
  return `${want} · <span class="held">hold ${n(m.total)}</span><span class="al-where">${parts.join(' · ')}</span>`;
}

// The offerings, one row each, a column per mode listed.
export function offeringsHTML(list, modes) {
  if (!list.length) return '<p class="muted">No listed character needs an offering here: every shrine left asks to defeat monsters.</p>';
  const head = `<tr><th scope="col">Offering</th><th scope="col" class="al-num">Shrines</th>${modes.map((m) => `<th scope="col">${MODE_WORDS[m]}</th>`).join('')}</tr>`;
  const body = list.map((o) => {
    const cells = modes.map((mode) => {
      const m = o.modes.find((x) => x.mode === mode);
      return `<td data-label="${MODE_WORDS[mode]}" class="al-holds">${m ? holdsHTML(m) : '<span class="muted">not needed</span>'}</td>`;
    }).join('');
    return `<tr data-offering="${esc(o.name)}"><th scope="row">${esc(o.name)}</th><td data-label="Shrines" class="al-num">${n(o.shrines)}</td>${cells}</tr>`;
  }).join('');
  return `<table class="al-table al-offers"><thead>${head}</thead><tbody>${body}</tbody></table>`;
}

// Per mode: "Hardcore holds none of 3 offerings still wanted by 5 shrines", unfolding to their names.
export function shortHTML(short, modes) {
  return modes.filter((m) => short[m]).map((m) => {
    const s = short[m];
    const of = s.names.length === 1 ? '1 offering' : `${s.names.length} offerings`;
    return `<details class="al-short"><summary>${MODE_WORDS[m]} holds none of ${of} still wanted by ${shrines(s.shrines)}</summary>`
      + `<p>${s.names.map((x) => `<b>${esc(x)}</b>`).join(', ')}</p></details>`;
  }).join('');
}

// "Sync details": what the last read of each save gave, by folder key, so
// that a save that doesn't turn into the expected character can be looked into.
import { $, esc } from '../shell/shared.js';
import { DIFFS } from '../tracker/catalogue.js';
import { S, save } from '../state/state.js';
import { Sync } from './sync.js';

export const syncReport = new Map();

export function reportRead(key, gd, res) {
  const known = (v) => (v === undefined ? '?' : v);
  syncReport.set(key, {
    folder: key,
    ok: true,
    at: Date.now(),
    name: gd.name,
    hc: !!gd.hardcore,
    level: (gd.bio && gd.bio.level) || gd.level,
    tag: gd.tag,
    hv: gd.headerVersion,
    dv: gd.dataVersion,
    blocks: gd.blocks.join(','),
    deaths: known(gd.stats && gd.stats.deaths),
    mod: known(gd.info && gd.info.isInMainQuest),
    dev: known(gd.bio && gd.bio.totalDevotion),
    enc: res.encoding,
    layout: res.layout,
    scores: JSON.stringify(res.layoutScores),
    sizes: res.listSizes.join('/'),
    unknown: res.unknown,
    restored: DIFFS.map((d) => res.restored[d.key].length).join('/'),
  });
}

// A failed read keeps the fields of the last good one.
export function reportReadError(key, err) {
  syncReport.set(key, { ...syncReport.get(key), folder: key, ok: false, at: Date.now(), err });
}

function detailLines(r) {
  if (!r.ok) {
    return `<div class="warn-text">Couldn't read the latest version (the game may still be writing it). Keeping the last good data and retrying. Error: ${esc(r.err)}</div>`;
  }
  return [
    `${r.hc ? 'Hardcore' : 'Softcore (ignored)'} · lvl ${esc(r.level)}${r.tag ? ' · ' + esc(r.tag) : ''}`,
    `header v${esc(r.hv)}, data v${esc(r.dv)}, blocks ${esc(r.blocks)}`,
    `deaths ${esc(r.deaths)} · in main campaign ${esc(r.mod)} · devotion ${esc(r.dev)}`,
    `shrine lists ${esc(r.sizes)} · unmatched ${esc(r.unknown)} · ids ${esc(r.enc)} · layout ${esc(r.layout)} ${esc(r.scores)}`,
    `restored N/E/U: ${esc(r.restored)}`,
  ].map((line) => `<div>${line}</div>`).join('');
}

export function renderDetails() {
  const el = $('#syncDetails');
  if (!syncReport.size) {
    el.textContent = 'Nothing read yet.';
    return;
  }
  let rows = '';
  for (const r of syncReport.values()) {
    rows += `<tr><th scope="row"><b>${esc(r.name || r.folder)}</b><span>${esc(r.folder)}</span></th>
      <td>${detailLines(r)}</td></tr>`;
  }
  el.innerHTML = `<table class="sync-table"><tbody>${rows}</tbody></table>`;
}

$('#syncLayout').addEventListener('change', (e) => {
  S.syncLayout = e.target.value;
  save();
  Sync.refresh();
});

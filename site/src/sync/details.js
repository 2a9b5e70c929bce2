// "Sync details": what the last read of each save gave, by folder key, in
// the player's words; the reader's own figures (class tag, versions, blocks,
// the shrine list layout) go in a fold to copy into a bug report.
import { $, copyText, esc, toast } from '../shell/shared.js';
import { subscribe, update } from '../state/store.js';
import { now, watch } from '../state/session.js';

function detailLines(r) {
  if (!r.ok) {
    return `<div class="warn-text">Couldn't read the latest version (the game may still be writing it). Keeping the last good data and retrying. Error: ${esc(r.err)}</div>`;
  }
  const [n, e, u] = r.restored.split('/');
  return [
    `${r.hc ? 'Hardcore' : 'Softcore (ignored)'} · level ${esc(r.level)}${r.cls ? ' · ' + esc(r.cls) : ''}`,
    `Deaths ${esc(r.deaths)} · devotion points ${esc(r.dev)}`,
    `Shrines restored: Normal ${esc(n)}, Elite ${esc(e)}, Ultimate ${esc(u)}`,
    ...(r.unknown > 0 ? [`${esc(r.unknown)} restored shrine${r.unknown > 1 ? 's' : ''} in the save not recognised`] : []),
  ].map((line) => `<div>${line}</div>`).join('') + (r.newer
    ? '<div class="warn-text">Its bags, stash and gear were written by a newer Grim Dawn than this tracker knows: update Cairnkeeper.</div>' : '');
}

// The reader's figures of every save, as plain text for a bug report.
function bugReport() {
  return [...now().reports.values()].map((r) => [
    `${r.folder}${r.name ? ` (${r.name})` : ''}${r.ok ? '' : ` · read failed: ${r.err}`}`,
    `  ${r.hc ? 'hardcore' : 'softcore'} · lvl ${r.level} · ${r.tag || 'no class tag'}`,
    `  header v${r.hv}, data v${r.dv}, blocks ${r.blocks}`,
    `  deaths ${r.deaths} · in main campaign ${r.mod} · devotion ${r.dev}`,
    `  shrine lists ${r.sizes} · unmatched ${r.unknown} · ids ${r.enc} · layout ${r.layout} ${r.scores}`,
    `  restored N/E/U: ${r.restored}`,
    ...(r.warnings ? [`  warnings: ${r.warnings}`] : []),
  ].join('\n')).join('\n');
}

export function renderDetails() {
  const el = $('#syncDetails');
  if (!now().reports.size) {
    el.textContent = 'Nothing read yet.';
    return;
  }
  let rows = '';
  for (const r of now().reports.values()) {
    rows += `<tr><th scope="row"><b>${esc(r.name || r.folder)}</b><span>${esc(r.folder)}</span></th>
      <td>${detailLines(r)}</td></tr>`;
  }
  const open = el.querySelector('.bug-report')?.open ? ' open' : '';
  el.innerHTML = `<table class="sync-table"><tbody>${rows}</tbody></table>
    <details class="bug-report"${open}><summary>Details for a bug report</summary>
      <pre id="bugText">${esc(bugReport())}</pre>
      <button class="btn small" id="bugCopy" type="button">Copy</button></details>`;
}

let handlers = null;  // set by init

// `bound`: what the details ask of sync, { refresh }.
export function init(bound) {
  handlers = bound;
  watch(['reports'], renderDetails);
  subscribe((s) => {
    $('#syncLayout').value = s.syncLayout || '';
  });
  $('#syncDetails').addEventListener('click', async (e) => {
    if (e.target.id !== 'bugCopy') return;
    if (await copyText($('#bugText').textContent)) return toast('Details copied');
    getSelection().selectAllChildren($('#bugText'));
    toast('Select the details and copy them manually');
  });

  $('#syncLayout').addEventListener('change', (e) => {
    update((s) => {
      s.syncLayout = e.target.value;
    });
    handlers.refresh();
  });
}

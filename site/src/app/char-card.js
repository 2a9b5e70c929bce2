/* global S, esc, mastChips */
/* exported charCardHTML, charOptions, lockedHTML */
// The character bar's selector, the character card and the read-only banner
// of a fallen character.
const SKULL = '<img src="assets/skull.webp" alt="Hardcore" title="Hardcore" width="60" height="60">';

function charOptions(c) {
  const chars = S.chars.filter((x) => !x.sample);
  let html = '';
  if (!c || c.sample) {
    html += `<option value="" disabled selected>${chars.length ? 'Choose a character' : 'No characters yet'}</option>`;
  }
  for (const x of chars) {
    const mark = x.status === 'fallen' ? '† ' : '';
    html += `<option value="${esc(x.id)}"${x === c ? ' selected' : ''}>${mark}${esc(x.name)}</option>`;
  }
  return html;
}

function charCardHTML(c) {
  if (!c) {
    return `<div class="sign">+</div><div class="char-info"><div class="char-name"><h2>No character</h2></div>
      <div class="char-line">Create one to start tracking.</div></div>`;
  }
  const fallen = c.status === 'fallen';
  const sign = c.hc ? SKULL : esc((String(c.name || '')[0] || '?').toUpperCase());
  const level = fallen && c.deathLevel ? c.deathLevel : c.level;
  const badge = fallen ? '<span class="badge fallen">Fallen</span>' : '<span class="badge alive">Alive</span>';
  const synced = c.link ? '<span class="tag synced" title="Updated from your save files">SYNCED</span>' : '';
  let actions = '';
  if (c.snap) {
    actions = `<div class="char-actions"><button class="btn small" type="button" data-stats="${esc(c.id)}">View stats</button>${
      c.snap.gear ? `<button class="btn small" type="button" data-gear="${esc(c.id)}">View gear</button>` : ''}</div>`;
  }
  return `<div class="sign">${sign}</div><div class="char-info">
    <div class="char-name"><h2>${esc(c.name)}</h2>${badge}${synced}</div>
    <div class="char-line">Level ${esc(level)}${c.cls ? ' · ' + esc(c.cls) : ''}</div>
    ${mastChips(c.snap?.masteries, false)}${actions}</div>`;
}

function lockedHTML(c) {
  if (c?.status !== 'fallen') return '';
  const epitaph = c.cause ? ` (“${esc(c.cause)}”)` : '';
  return `<b>† ${esc(c.name)} has fallen</b>${epitaph}. This checklist is read-only.
    <a href="#fallen">See the Hall of the Fallen</a>`;
}

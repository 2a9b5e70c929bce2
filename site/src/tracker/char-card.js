// The character bar's selector, the character card and the read-only banner
// of a fallen character.
import { get } from '../state/store.js';
import { savesReading, savesSynced } from '../state/session.js';
import { esc } from '../shell/shared.js';
import { mastChips } from './chips.js';
import { fellByHand } from './char-fall.js';

const SKULL = '<img src="assets/skull.webp" alt="Hardcore" title="Hardcore" width="60" height="60">';

export function charOptions(c) {
  const chars = get().chars.filter((x) => !x.sample);
  let html = '';
  if (!c || c.sample) {
    html += `<option value="" disabled selected>${chars.length ? 'Choose a character' : 'No characters yet'}</option>`;
  }
  // By name, whatever order the saves were found in.
  for (const x of chars.slice().sort((a, b) => String(a.name).localeCompare(String(b.name), undefined, { sensitivity: 'base' }))) {
    const mark = x.status === 'fallen' ? '† ' : '';
    html += `<option value="${esc(x.id)}"${x === c ? ' selected' : ''}>${mark}${esc(x.name)}</option>`;
  }
  return html;
}

export function charCardHTML(c) {
  if (!c) {
    const [sign, name, line] = savesReading() ? ['…', 'Looking for characters', 'Reading your save folder…']
      : savesSynced() ? ['+', 'No character', 'No hardcore character in your saves yet. Play one and it shows here.']
        : ['+', 'No character', 'Create one to start tracking.'];
    return `<div class="sign">${sign}</div><div class="char-info"><div class="char-name"><h2>${name}</h2></div>
      <div class="char-line">${line}</div></div>`;
  }
  const fallen = c.status === 'fallen';
  const sign = c.hc ? SKULL : esc((String(c.name || '')[0] || '?').toUpperCase());
  const level = fallen && c.deathLevel ? c.deathLevel : c.level;
  const badge = fallen ? '<span class="badge fallen">Fallen</span>' : '<span class="badge alive">Alive</span>';
  // A one-mastery class is named by its chip already.
  const showCls = c.cls && !(c.snap?.masteries || []).some((m) => m.name === c.cls);
  const synced = c.link ? '<span class="tag synced" title="Updated from your save files">SYNCED</span>' : '';
  let actions = '';
  if (c.snap) {
    actions = `<button class="btn small" type="button" data-stats="${esc(c.id)}">View stats</button>${
      c.snap.gear ? `<button class="btn small" type="button" data-gear="${esc(c.id)}">View gear</button>` : ''}`;
  }
  actions += `<button class="btn small" type="button" data-left="${esc(c.id)}">Shrines left</button>`;
  if (c.journal) actions += `<button class="btn small" type="button" data-journey="${esc(c.id)}">Journey</button>`;
  // Sync lays a synced character in the Hall itself; one tracked by hand is marked.
  if (!c.link && !fallen) actions += `<button class="btn small ghost" type="button" data-fall="${esc(c.id)}">† Mark as fallen</button>`;
  if (actions) actions = `<div class="char-actions">${actions}</div>`;
  return `<div class="sign">${sign}</div><div class="char-info">
    <div class="char-name"><h2${[...String(c.name ?? '')].length > 14 ? ' class="long"' : ''}>${esc(c.name)}</h2>${badge}${synced}</div>
    <div class="char-line">Level ${esc(level)}${showCls ? ' · ' + esc(c.cls) : ''}</div>
    ${mastChips(c.snap?.masteries, false)}${actions}</div>`;
}

export function lockedHTML(c) {
  if (c?.status !== 'fallen') return '';
  const epitaph = c.cause ? ` (“${esc(c.cause)}”)` : '';
  const undo = fellByHand.has(c.id) ? ` · <button class="linkish" type="button" data-unfall="${esc(c.id)}">Undo “Mark as fallen”</button>` : '';
  return `<b>† ${esc(c.name)} has fallen</b>${epitaph}. This checklist is read-only.
    <a href="#fallen">See the Hall of the Fallen</a>${undo}`;
}

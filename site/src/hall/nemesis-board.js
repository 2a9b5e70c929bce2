// The nemesis board above the graves: every killer with the characters it
// took. A victim's name opens its grave.
import { $, esc } from '../shell/shared.js';
import { prettyTag } from '../tracker/names.js';
import { now } from '../state/session.js';
import { fellOn, graveClass, levelAtDeath } from './grave.js';
import { nemesisBoard } from './nemesis.js';

function victimLine(c) {
  const facts = [`Level ${levelAtDeath(c)}`, graveClass(c), c.snap?.lastDifficulty, `Fell ${fellOn(c)}`].filter(Boolean);
  return `<li><button type="button" data-victim="${esc(c.id)}">${esc(c.name)}</button> · ${esc(facts.join(' · '))}</li>`;
}

function killerRow(k, i) {
  const n = k.graves.length;
  return `<li class="nem-row${k.unknown ? ' unknown' : ''}"><span class="nem-rank">${i + 1}</span><div>
    <div class="nem-name">${esc(k.name)} <span class="nem-count">took ${n} character${n === 1 ? '' : 's'}</span></div>
    <ul class="nem-victims">${k.graves.map(victimLine).join('')}</ul></div></li>`;
}

export function renderNemesis(fallen) {
  const box = $('#nemesis');
  box.hidden = !fallen.length;
  if (!fallen.length) {
    box.innerHTML = '';
    return;
  }
  // Monster names in English from the game text while gear data is open.
  const text = (tag) => (/^tag/i.test(tag) && now().gear.text(tag)) || '';
  const board = nemesisBoard(fallen, { text, pretty: prettyTag });
  box.innerHTML = '<h2 id="nemT">Nemesis board</h2><p class="muted">What keeps killing your characters, most first.</p>'
    + `<ol class="nem-list">${board.map(killerRow).join('')}</ol>`;
}

// Brings a victim's grave into view and lets it glow for a moment.
function openGrave(id) {
  const g = [...document.querySelectorAll('#graves .grave')].find((el) => el.dataset.grave === id);
  if (!g) return;
  g.scrollIntoView({ block: 'center', behavior: 'smooth' });
  g.focus({ preventScroll: true });
  g.classList.remove('g-lit');
  void g.offsetWidth;  // restarts the glow on a second click
  g.classList.add('g-lit');
}

export function init() {
  document.addEventListener('click', (e) => {
    const v = e.target.closest('[data-victim]');
    if (v) openGrave(v.dataset.victim);
  });
}

// The gear dialog: a character's equipment as a paper doll, each item in its
// rarity's colour with the stat lines read from the game files.
import { openWizard } from '../sync/wizard.js';
import { $, esc } from '../shell/shared.js';
import { get } from '../state/store.js';
import { now } from '../state/session.js';
import { APP } from '../shell/link.js';
import { ADDR } from '../shell/settings.js';
import { PATHS } from '../shell/os-paths.js';
import { hasGearNames } from './gear-names.js';

const SLOT_NAMES = ['Head', 'Amulet', 'Chest', 'Legs', 'Feet', 'Hands', 'Ring', 'Ring', 'Belt', 'Shoulders', 'Medal', 'Relic'];
const SLOT_BY_CLASS = [[/_head$/i, 'Head'], [/_shoulders$/i, 'Shoulders'], [/_chest$/i, 'Chest'], [/_hands$/i, 'Hands'],
  [/_legs$/i, 'Legs'], [/_feet$/i, 'Feet'], [/_waist$/i, 'Belt'], [/amulet/i, 'Amulet'], [/ring/i, 'Ring'],
  [/medal/i, 'Medal'], [/relic/i, 'Relic']];
const LEFT = ['Head', 'Shoulders', 'Chest', 'Hands', 'Legs', 'Feet'];
const RIGHT = ['Amulet', 'Medal', 'Ring', 'Ring', 'Belt', 'Relic'];

let gearId = null;       // the character in the open dialog
let gearPending = null;  // the character whose dialog waits for the game-folder upload

const rarityClass = (r) => (r ? ' r-' + String(r).toLowerCase().replace(/[^a-z]/g, '') : '');
const wikiUrl = (name) => `${ADDR.wiki}/wiki/Special:Search?query=${encodeURIComponent(name)}&go=Go`;

function itemCard(label, it, d) {
  if (!it || !it.base) return `<div class="item empty"><span class="i-slot">${esc(label)}</span><span class="i-none">Empty</span></div>`;
  if (!d || !d.known) {
    const file = it.base.split(/[\\/]/).pop().replace(/\.dbr$/i, '');
    const note = d ? 'Not found in your game files' : 'Connect your game folder to see the name and stats';
    return `<div class="item"><span class="i-slot">${esc(label)}</span><b class="i-name">${esc(file)}</b><span class="i-note">${note}</span></div>`;
  }
  const wiki = d.wiki ? ` <a class="i-wiki" href="${esc(wikiUrl(d.wiki))}" target="_blank" rel="noopener noreferrer" title="${esc(`Open ${d.wiki} on the Official Grim Dawn Wiki`)}">Wiki ↗</a>` : '';
  const meta = [d.level != null && `Item level ${d.level}`, d.req != null && `Requires level ${d.req}`,
    d.speed && `Speed: ${d.speed}`, d.set && `Set: ${d.set}`].filter(Boolean).join(' · ');
  const sections = (d.sections || []).map((s) => `<div class="i-sec">${s.title ? `<h5>${esc(s.title)}</h5>` : ''}<ul>${
    s.lines.map((l) => `<li>${esc(l)}</li>`).join('')}</ul></div>`).join('');
  return `<div class="item${rarityClass(d.rarity)}">
    <span class="i-slot">${esc(label)}${d.rarity ? ' · ' + esc(d.rarity) : ''}</span>
    <div class="i-head"><b class="i-name">${esc(d.name)}</b>${wiki}</div>
    ${meta ? `<div class="i-meta">${esc(meta)}</div>` : ''}${sections}
    ${d.flavor ? `<p class="i-flavor">${esc(d.flavor)}</p>` : ''}</div>`;
}

// Each equipment entry in its slot: by position, unless its class says
// otherwise. Rings line up in order; any other slot keeps the last entry.
function placeGear(gear, names) {
  const placed = {};
  const rings = [];
  (gear.equipment || []).forEach((it, i) => {
    const d = names.equipment ? names.equipment[i] : null;
    const byClass = d && d.cls && SLOT_BY_CLASS.find(([re]) => re.test(d.cls));
    const slot = byClass ? byClass[1] : SLOT_NAMES[i];
    if (slot === 'Ring') rings.push([it, d]);
    else placed[slot] = [it, d];
  });
  return { placed, rings };
}

function weaponCards(gear, names, set) {
  const pair = (gear.weapons || [])[set] || [];
  const d = (names.weapons || [])[set] || [];
  return `<div class="gear-pair">${itemCard('Main hand', pair[0], d[0])}${itemCard('Off hand', pair[1], d[1])}</div>`;
}

function gearBody(c) {
  const gear = c.snap.gear;
  const names = hasGearNames(c) ? c.gearNames : {};
  const second = ((gear.weapons || [])[1] || []).some((it) => it && it.base);
  let html = `<h3 class="gear-h">Weapons${second ? ' · set 1' + (gear.useAlt ? '' : ' (active)') : ''}</h3>${weaponCards(gear, names, 0)}`;
  if (second) html += `<h3 class="gear-h">Weapons · set 2${gear.useAlt ? ' (active)' : ''}</h3>${weaponCards(gear, names, 1)}`;
  const { placed, rings } = placeGear(gear, names);
  let ring = 0;
  const card = (slot) => {
    const [it, d] = slot === 'Ring' ? rings[ring++] || [] : placed[slot] || [];
    return itemCard(slot, it, d);
  };
  html += `<h3 class="gear-h">Armor &amp; jewelry</h3><div class="doll"><div class="doll-col">${LEFT.map(card).join('')}</div>`
    + `<div class="doll-col">${RIGHT.map(card).join('')}</div></div>`;
  return html;
}

function gearFoot(c) {
  if (c.sample) return 'Example data.';
  if (hasGearNames(c)) return `Names read from your game files ${esc(new Date(c.gearNames.at).toLocaleString())}.`;
  const failed = now().gear.errors.get(c.id);
  if (failed) return `Couldn't look up the names: ${esc(failed)}`;
  if (now().gear.ready) return 'Looking up names…';
  const where = APP ? 'Set your Grim Dawn folder in Sync options, e.g.' : 'Pick your Grim Dawn install folder, e.g.';
  return `Item names and stats come from your game files. <button class="btn red small" id="gearLoad" type="button">Load game files</button>
    <span class="gear-where">${where} <code>${esc(PATHS.gameDirShort)}</code></span>`;
}

function drawGear(c) {
  const level = c.deathLevel || c.snap.level;
  $('#gearT').textContent = `${c.name}'s gear`;
  $('#gearSub').textContent = [level != null ? `Level ${level}` : '', c.snap.className || c.cls].filter(Boolean).join(' · ');
  $('#gearBody').innerHTML = gearBody(c);
  $('#gearFoot').innerHTML = gearFoot(c);
}

const gearOpen = () => $('#gearModal').classList.contains('open');

async function showGear(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!(c && c.snap && c.snap.gear)) return;
  gearId = id;
  drawGear(c);
  $('#gearModal').classList.add('open');
  if (!hasGearNames(c) && !c.sample && now().gear.ready) {
    await handlers.resolveChar(c);
    gearRedraw();
  }
}

// Draws the open dialog again, for its character or the one that waited for the upload.
function gearRedraw(id = gearId) {
  const c = get().chars.find((x) => x && x.id === id);
  if (c && c.snap && c.snap.gear && gearOpen() && gearId === id) drawGear(c);
}

// Without game data: web mode picks the game folder once; companion mode
// sets it in the app panel.
function gearLoad() {
  if (APP) {
    $('#gearModal').classList.remove('open');
    return openWizard();
  }
  gearPending = gearId;
  $('#gameOnce').click();
}

// After an upload: the dialog that asked for it shows the names.
export function gearUploaded() {
  if (gearPending) gearRedraw(gearPending);
  gearPending = null;
}

let handlers = null;  // { resolveChar(c) }, set by init

export function init(bound) {
  handlers = bound;
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-gear]');
    if (b) showGear(b.dataset.gear);
    else if (e.target.id === 'gearLoad') gearLoad();
  });
}

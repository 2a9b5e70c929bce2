// The view's markup as text: the outlines and markers of the SVG map, the
// rows of the shrines left, the picked shrine's card. Pure: every text from
// the map data or the state passes through `esc`.
import { esc } from '../shell/shared.js';
import { GROUP_NAMES } from '../tracker/catalogue.js';
import { heldWords } from '../tracker/shop.js';
import { CHECK } from '../tracker/shrine-list.js';
import { outlinePath } from './geometry.js';

export const STATE_WORDS = { restored: 'restored', found: 'discovered but not restored', unfound: 'not found yet' };
const STATE_LINES = { restored: 'Restored', found: "Discovered but not restored: you've been there", unfound: 'Not found yet' };
const SPREAD = 15;  // screen pixels between markers that share a point

// Every area of the map as a path with its name as the title.
export function outlinesSVG(map) {
  let html = '';
  for (const a of map.areas) {
    const d = outlinePath(a.poly);
    if (d) html += `<path d="${d}"><title>${esc(a.name)}</title></path>`;
  }
  return `<g class="lf-areas">${html}</g>`;
}

// The words a marker is known by, for hover and screen readers.
export function markerLabel(p, state, md) {
  const inside = p.cave ? ` · inside ${md.maps[p.cave].name}, at its entrance` : '';
  return `${p.s.name} (${p.s.zone}): ${STATE_WORDS[state]}${inside}`;
}

function shape(state, cave) {
  const body = cave ? '<rect class="body" x="-6" y="-6" width="12" height="12" rx="2" transform="rotate(45)"/>' : '<circle class="body" r="7"/>';
  if (state === 'restored') return body + '<path class="tick" d="M-3.6 0.2l2.4 2.4 4.6-4.8"/>';
  if (state === 'found') return body + '<circle class="dot" r="2.6"/>';
  return body;
}

// The markers; those that share a point are spread side by side. Picked
// last, so it is drawn above the others.
export function markersSVG(drawn, states, picked, md) {
  const at = new Map();
  for (const p of drawn) {
    const key = Math.round(p.x) + ',' + Math.round(p.y);
    at.set(key, [...(at.get(key) || []), p]);
  }
  const order = [...drawn].sort((a, b) => (a.s.id === picked) - (b.s.id === picked));
  return order.map((p) => {
    const group = at.get(Math.round(p.x) + ',' + Math.round(p.y));
    const dx = (group.indexOf(p) - (group.length - 1) / 2) * SPREAD;
    const state = states.get(p.s.id);
    const label = esc(markerLabel(p, state, md));
    return `<g class="lf-mark st-${state}${p.s.id === picked ? ' picked' : ''}" data-shrine="${p.s.id}" transform="translate(${p.x.toFixed(1)} ${p.y.toFixed(1)})"`
      + ` tabindex="0" role="button" aria-label="${label}"><title>${label}</title><g class="lf-k"><g transform="translate(${dx} 0)">`
      + `${p.s.id === picked ? '<circle class="ring" r="12"/>' : ''}${shape(state, p.cave)}</g></g></g>`;
  }).join('');
}

// Each item with how many the character holds, as "Still needed" words it.
export function asksHTML(asks, held) {
  if (asks.fight) return '<div class="req fight">⚔ Defeat the monsters</div>';
  return `<div class="req">Offer: ${asks.items.map((i) => `<b>${esc(i.name)}</b> ${heldWords(held, i.name)}`).join(' · ')}</div>`;
}

const tickLabel = (s, restored) => `${restored ? 'Unmark' : 'Mark'} ${esc(s.name)} restored`;

export function tickButton(s, restored) {
  return `<button class="chk" type="button" data-tick="${s.id}" aria-label="${tickLabel(s, restored)}" aria-pressed="${restored}">${CHECK}</button>`;
}

const outLink = (url) => `<a class="lf-out" href="${esc(url)}" target="_blank" rel="noopener noreferrer" title="Its place on the Grimtools map">Grimtools ↗</a>`;

// One shrine left, in its act's list.
export function rowHTML(r, picked, url, held) {
  const { s } = r;
  const found = r.state === 'found' ? ' <span class="tag found" title="Discovered in game but not restored yet">FOUND</span>' : '';
  return `<li class="lf-row st-${r.state}${s.id === picked ? ' picked' : ''}" data-pick="${s.id}">${tickButton(s, false)}`
    + `<div class="text"><div class="zone">${esc(s.zone)}</div><div class="name">${esc(s.name)}${found}</div>${asksHTML(r.asks, held)}</div>`
    + `${outLink(url)}</li>`;
}

// The picked shrine: where, its state, what it asks, the tick and the way
// to the outside map. `where` says how the map shows it.
export function pickHTML({ s, state, asks, held, url, where, restored }) {
  return `<div class="lf-pick-head">${tickButton(s, restored)}<div><h3>${esc(s.name)}</h3>`
    + `<p class="muted">${esc(s.zone)} · ${esc(GROUP_NAMES[s.g])}</p></div></div>`
    + `<p class="lf-state st-${state}"><span class="lf-key st-${state}" aria-hidden="true"></span>${STATE_LINES[state]}</p>`
    + (restored ? '' : asksHTML(asks, held)) + (where || '') + `<p class="lf-note" role="status" id="lfNote"></p><p>${outLink(url)}</p>`;
}

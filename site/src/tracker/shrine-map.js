// The map card: the outside world map centred on the picked shrine, or on
// the world entrance of the cave that holds it. The frame is replaced only
// when another shrine is picked, so redraws never reload the map.
import { $, esc } from '../shell/shared.js';
import { ADDR } from '../shell/settings.js';
import { CAVE_ENTRANCE, DIFFS, F, GROUP_NAMES, SHRINES } from './catalogue.js';
import { get } from '../state/store.js';
import { masked } from './shrine-list.js';

let mapShown = null;

const shrineMapUrl = (key) => `${ADDR.mapBase}/map/markers/shrines/${key}`;

function mapHeadHTML(s, hide, cave) {
  const name = hide ? '??? Secret shrine' : s.name;
  let html = `<h3>${esc(name)}</h3><p class="muted">${esc(hide ? 'Secret area' : s.zone)} · ${esc(GROUP_NAMES[s.g])}</p>`;
  if (cave) {
    html += `<p class="cave-note">⛰ This shrine is inside ${esc(hide ? 'a hidden area' : s.name)}.
      The map shows the <b>entrance</b> in the world. Click it on the map to see the inside.
      <a href="${shrineMapUrl(s.id)}" target="_blank" rel="noopener noreferrer">Shrine inside ↗</a></p>`;
  }
  const lines = DIFFS.map((d) => {
    const r = s.req[d.key];
    let text;
    if (r == null) text = '<span class="faint">not present</span>';
    else if (r === F) text = '<span class="fight">⚔ Defeat monsters</span>';
    else text = hide ? '???' : esc(r);
    return `<dt>${d.label}:</dt><dd>${text}</dd>`;
  });
  return html + `<dl class="map-reqs">${lines.join('')}</dl>`;
}

// The shrine's place on the outside map: the entrance of the cave that holds it, else the shrine.
export function outsideMapUrl(s) {
  const cave = CAVE_ENTRANCE[s.id];
  return cave ? `${ADDR.mapBase}/map/objects/${cave}` : shrineMapUrl(s.id);
}

export function renderMap() {
  const s = SHRINES.find((x) => x.id === get().sel);
  if (!s) return;
  const hide = masked(s);
  const cave = CAVE_ENTRANCE[s.id];
  const url = outsideMapUrl(s);
  $('#mapHead').innerHTML = mapHeadHTML(s, hide, cave);
  $('#mapOpen').href = url;
  if (s.id === mapShown) return;
  mapShown = s.id;
  const link = `<a href="${url}" target="_blank" rel="noopener noreferrer">${cave ? 'open the cave entrance' : 'open this shrine'} on the Grimtools map ↗</a>`;
  $('#mapWrap').innerHTML = `<p class="map-ph">Loading map… If it stays blank, ${link}</p>
    <iframe src="${url}" loading="lazy" referrerpolicy="no-referrer" title="Map location of ${esc(s.name)}"></iframe>`;
  checkReach(s.id, link);
}

// A frame can't tell the page that it failed: the browser shows its own error
// page in it. So the map's site is asked for its small icon as an image; when
// that fails the frame gives way to the way out and a retry.
function checkReach(key, link) {
  const probe = new Image();
  probe.onerror = () => {
    if (mapShown !== key) return;
    $('#mapWrap').innerHTML = `<div class="map-ph map-off" role="status"><p>The map couldn't load: Grimtools can't be reached.
      Check your internet connection, or ${link}</p>
      <button class="btn small" id="mapRetry" type="button">Try again</button></div>`;
  };
  probe.src = `${ADDR.mapBase}/favicon.ico?${Date.now()}`;
}

export function init() {
  $('#mapWrap').addEventListener('click', (e) => {
    if (e.target.id !== 'mapRetry') return;
    mapShown = null;
    renderMap();
  });
}

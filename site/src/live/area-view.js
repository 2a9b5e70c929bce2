// The live view's frame: the area shown (its name, the map page, its
// objects), the area picker, "Follow my character", the pin and the ads'
// cover. It draws what Live Play knows (`live-state.js`); what the player
// asks of Live Play goes to the handlers boot gives.
import { $, esc } from '../shell/shared.js';
import { ADDR } from '../shell/settings.js';
import { LP, watchLive } from './live-state.js';
import { OVERWORLD } from './mapdata.js';
import { rowsFor } from './panels.js';

// The map service's page of an area or an object.
const mapPage = (kind, id) => ADDR.worldMap + kind + '/' + String(id).replace(/^\D+/, '');

let frameUrl = '';

function drawArea() {
  const md = LP.md;
  const area = md && md.areas[LP.set.area];
  $('#lpArea').textContent = LP.title || (area ? area.name : 'Waiting for your character to move…');
  $('#lpSub').textContent = area && area.map !== OVERWORLD ? md.maps[area.map].name : '';
  if (!md) return;
  $('#lpAuto').hidden = LP.set.auto;
  $('#lpPick').value = area ? area.id : '';
  if (!area) {
    $('#lpList').innerHTML = '<p class="fine">Play a character and Live Play picks up the area you\'re in. You can also choose an area above.</p>';
    return;
  }
  const url = LP.objPage ? mapPage('objects', LP.objPage.obj) : mapPage('areas', area.id);
  if (url !== frameUrl) {
    frameUrl = url;
    $('#lpMap').src = url;
  }
  $('#lpList').innerHTML = rowsFor(area);
  markShownObject();
}

// The object row whose map page the frame shows; clicking it again goes back to the area's page.
function markShownObject() {
  for (const row of document.querySelectorAll('#lpList [data-obj]')) {
    const on = !!LP.objPage && row.dataset.obj === LP.objPage.obj;
    row.classList.toggle('on', on);
    if (on) row.title = "Back to the area's map";
    else row.removeAttribute('title');
  }
}

// Off without map data; the picker shows once there are areas to choose.
let pickerFor = null;
function drawFrame() {
  $('#liveView').classList.toggle('lp-off', LP.off);
  const md = LP.md;
  $('#lpPick').hidden = !md;
  if (!md || pickerFor === md) return;
  pickerFor = md;
  const byName = (a, b) => a.name.localeCompare(b.name);
  const opt = (a, label) => `<option value="${esc(a.id)}">${esc(label)}</option>`;
  const over = md.areaList.filter((a) => a.map === OVERWORLD).sort(byName);
  const caves = md.areaList.filter((a) => a.map !== OVERWORLD).map((a) => ({ a, m: md.maps[a.map].name }))
    .sort((x, y) => x.m.localeCompare(y.m) || byName(x.a, y.a));
  $('#lpPick').innerHTML = '<option value="">Choose an area…</option>'
    + `<optgroup label="Overworld">${over.map((a) => opt(a, a.name)).join('')}</optgroup>`
    + `<optgroup label="Caves &amp; dungeons">${caves.map(({ a, m }) => opt(a, m === a.name ? m : m + ' – ' + a.name)).join('')}</optgroup>`;
}

// Pinning keeps the view on one character even when another one plays.
function drawPin() {
  const b = $('#lpPin');
  const name = LP.set.pin ? (LP.chars.find((c) => c.id === LP.set.char) || {}).name : LP.following && LP.following.name;
  b.hidden = !name;
  b.textContent = (LP.set.pin ? 'Unpin ' : 'Pin ') + (name || '');
  b.title = LP.set.pin ? 'Follow whichever character plays' : 'Follow only this character, even when another one plays';
}

function showAds(on) {
  $('#lpAdBtn').textContent = on ? 'Hide ads' : 'Show ads';
  for (const c of document.querySelectorAll('.lp-cover')) c.hidden = on;
}

// handlers: pick(areaId), follow() (back to the character's area), pin()
// (pin or unpin), cave(mapId) (its largest area), object(id) (its map page, or
// back to the area's).
export function init(handlers) {
  watchLive(['frame'], drawFrame);
  watchLive(['area', 'title'], drawArea);
  watchLive(['area', 'pin'], drawPin);
  $('#lpPick').addEventListener('change', (e) => e.target.value && handlers.pick(e.target.value));
  $('#lpAuto').addEventListener('click', () => handlers.follow());
  $('#lpPin').addEventListener('click', () => handlers.pin());
  $('#lpList').addEventListener('click', (e) => {
    const cave = e.target.closest('[data-cave]');
    const obj = e.target.closest('[data-obj]');
    if (cave) handlers.cave(cave.dataset.cave);
    else if (obj) handlers.object(obj.dataset.obj);
  });
  $('#lpAdBtn').addEventListener('click', () => {
    const on = localStorage.getItem('ck-showads') !== '1';
    try {
      localStorage.setItem('ck-showads', on ? '1' : '0');
    } catch {}
    showAds(on);
  });
  showAds(localStorage.getItem('ck-showads') === '1');
}

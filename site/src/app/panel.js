// The app panel in the wizard: which save folder to follow (or one the user
// picks where nothing was found), the game folder,
// start with Windows, and the companion's folders in the file manager.
import { $, esc, toast } from '../shell/shared.js';
import { APP, appFetch, replyError } from '../shell/link.js';
import { takeApp, watch } from '../state/session.js';
import { PATHS, pathHTML, shortPath } from '../shell/os-paths.js';
import { mirrorStatus } from '../sync/status-line.js';

const APP_PANEL = `
  <div class="ap-head"><h3>Cairnkeeper app</h3><span class="ap-ver" id="appVer"></span></div>
  <div class="ap-grid">
    <label class="ap-label" for="appSaves">Saves</label>
    <select id="appSaves"></select>
    <button class="btn small" type="button" data-open="saves">Open folder</button>
    <div class="ap-wide">
      <span class="ap-path" id="appSavePath"></span>
      <p class="fine">Updates live while you play, Steam Cloud saves included. “Automatic” uses whichever save folder you played most recently.</p>
    </div>
    <div class="ap-wide ap-game ap-spaced">
      <label class="ap-in-label" for="appSaveIn">Saves somewhere else? Paste that folder:</label>
      <input id="appSaveIn" autocomplete="off" spellcheck="false" placeholder="e.g. …/My Games/Grim Dawn/save">
      <button class="btn small" id="appSaveSet" type="button">Use this folder</button>
      <button class="btn small ghost" id="appSaveForget" type="button">Forget chosen folder</button>
      <p class="ap-err" id="appSaveInErr" role="alert" hidden></p>
    </div>
    <span class="ap-label">Game folder</span>
    <span class="ap-path" id="appGamePath"></span>
    <button class="btn small" type="button" data-open="game">Open folder</button>
    <div class="ap-wide ap-game">
      <label class="ap-in-label" for="appGameIn">Paste a different Grim Dawn folder:</label>
      <input id="appGameIn" autocomplete="off" spellcheck="false" placeholder="e.g. ${PATHS.gameDirOther}">
      <button class="btn small" id="appGameSet" type="button">Use this folder</button>
      <button class="btn small ghost" id="appGameAuto" type="button">Find automatically</button>
      <p class="ap-err" id="appGameInErr" role="alert" hidden></p>
    </div>
    <span class="ap-label">Gear data</span>
    <div class="ap-wide ap-gear"><span class="dot" data-dot-of="game"></span><span data-status-of="game"></span></div>
  </div>
  <label class="check ap-auto"><input type="checkbox" id="appAuto"> <span id="appAutoText"></span></label>
  <div class="ap-data">
    <p>Your progress and Hall of the Fallen are saved on this PC, with a backup each day, so clearing browser data can't erase them.</p>
    <button class="btn small" type="button" data-open="data">Open data folder</button>
  </div>`;

// The start at log-in, named as the companion's system names it.
const AUTOSTART_TEXTS = {
  windows: { box: 'Start Cairnkeeper with Windows', on: 'Cairnkeeper will open when Windows starts', off: "Cairnkeeper won't open with Windows" },
  linux: { box: 'Start Cairnkeeper when I log in', on: 'Cairnkeeper will open when you log in', off: "Cairnkeeper won't open when you log in" },
};
const autostartTexts = () => AUTOSTART_TEXTS[APP.os] || AUTOSTART_TEXTS.windows;

function showPath(el, path, missing) {
  el.innerHTML = path ? pathHTML(path) : missing;
  el.classList.toggle('missing', !path);
}

// An "Open folder" button stays visible but can't be pressed without a folder, and says why.
function openable(what, folder, why) {
  const b = $(`#appPanel [data-open="${what}"]`);
  b.disabled = !folder;
  b.title = folder ? '' : why;
}

// Where the companion looked when it found no save folder.
const lookedHTML = (looked) => 'No Grim Dawn save folder found. Looked in:'
  + `<ul class="ap-looked">${looked.map((p) => `<li>${pathHTML(p)}</li>`).join('')}</ul>`;

function drawAppPanel() {
  const panel = $('#appPanel');
  if (!panel.firstElementChild) {
    panel.innerHTML = APP_PANEL;
    mirrorStatus('game');
  }
  const roots = APP.roots || [];
  const active = roots.find((r) => r.id === APP.active);
  $('#appVer').textContent = 'v' + APP.version;
  let opts = `<option value="">Automatic${active ? ` (now: ${esc(active.label)})` : ''}</option>`;
  for (const r of roots) opts += `<option value="${esc(r.id)}">${esc(r.label)} · ${esc(r.count)} file${r.count === 1 ? '' : 's'}</option>`;
  const sel = $('#appSaves');
  sel.innerHTML = opts;
  sel.value = APP.saveRoot || '';
  if (sel.selectedIndex < 0) sel.value = '';
  showPath($('#appSavePath'), active && active.path,
    APP.looked?.length ? lookedHTML(APP.looked) : 'No Grim Dawn save folder found.');
  const game = APP.game && APP.game.found && APP.game.path;
  showPath($('#appGamePath'), game, 'Not found. Paste your Grim Dawn folder below.');
  openable('saves', active, 'No save folder found to open');
  openable('game', game, 'No game folder found to open');
  $('#appSaveForget').hidden = !APP.saveDir;
  droppedNote();
  $('#appAuto').checked = !!APP.autostart;
  $('#appAutoText').textContent = autostartTexts().box;
}

// A folder picked under an older version and let go at start: said where a
// refused pick would be, until another is picked.
function droppedNote() {
  const d = APP.saveDirDropped;
  const err = $('#appSaveInErr');
  if (!d) {
    if (err.dataset.dropped) Object.assign(err, { textContent: '', hidden: true });
    delete err.dataset.dropped;
    return;
  }
  err.textContent = `Cairnkeeper no longer follows ${shortPath(d.path)}, the save folder picked before: ${d.reason}`;
  err.dataset.dropped = '1';
  err.hidden = false;
}

let handlers = null;  // set by init

function postConfig(change) {
  return appFetch('/api/config', { method: 'POST', body: JSON.stringify(change) });
}

// A refused choice goes unnoticed: the information read afterwards shows what
// the companion follows. An unreachable companion leaves the panel as it was.
async function chooseSaveRoot(id) {
  try {
    await postConfig({ saveRoot: id });
    const r = await appFetch('/api/info');
    if (r.ok) takeApp(await r.json());
  } catch {
    return;
  }
  handlers.startSaves(true);
}

// A folder setting (the game folder, a save folder; empty for automatic).
// A refusal is said beside its field as well as in a toast, and the pasted
// path stays there to be corrected.
async function setFolder(change, field, restart) {
  let refused = '';
  try {
    const r = await postConfig(change);
    if (r.ok) takeApp(await r.json());
    else refused = (await r.text()).trim();
  } catch (e) {
    refused = `Couldn't change that: ${e.message}`;
  }
  const err = $(`#${field}Err`);
  err.textContent = refused;
  err.hidden = !refused;
  if (refused) return toast(refused);
  $(`#${field}`).value = '';
  restart();
}

const setGameDir = (dir) => setFolder({ gameDir: dir }, 'appGameIn', () => handlers.startGear());
const setSaveDir = (dir) => setFolder({ saveDir: dir }, 'appSaveIn', () => handlers.startSaves(true));

async function setAutostart(box) {
  const on = box.checked;
  try {
    const r = await appFetch('/api/autostart', { method: 'POST', body: JSON.stringify({ on }) });
    if (!r.ok) throw await replyError(r);
  } catch (e) {
    box.checked = !on;
    return toast(`Couldn't change that: ${e.message}`);
  }
  APP.autostart = on;
  toast(on ? autostartTexts().on : autostartTexts().off);
}

async function openFolder(what) {
  try {
    const r = await appFetch('/api/open?what=' + what, { method: 'POST' });
    if (!r.ok) throw r.status === 404 ? new Error('the folder is no longer there') : await replyError(r);
  } catch (e) {
    return toast(`Couldn't open the folder: ${e.message}`);
  }
  toast('Opened in your file manager');
}

// `bound`: what the panel asks of companion mode, { startSaves(fresh), startGear }.
export function init(bound) {
  handlers = bound;
  watch(['app'], drawAppPanel);
  $('#appPanel').addEventListener('change', (e) => {
    if (e.target.id === 'appSaves') chooseSaveRoot(e.target.value);
    else if (e.target.id === 'appAuto') setAutostart(e.target);
  });
  $('#appPanel').addEventListener('click', (e) => {
    const open = e.target.closest('[data-open]');
    if (open) openFolder(open.dataset.open);
    else if (e.target.id === 'appGameSet') {
      const dir = $('#appGameIn').value.trim();
      if (dir) setGameDir(dir);
    } else if (e.target.id === 'appGameAuto') setGameDir('');
    else if (e.target.id === 'appSaveSet') {
      const dir = $('#appSaveIn').value.trim();
      if (dir) setSaveDir(dir);
    } else if (e.target.id === 'appSaveForget') setSaveDir('');
  });
}

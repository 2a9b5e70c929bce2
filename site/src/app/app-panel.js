/* global $, APP:writable, AppMode, appFetch, esc, replyError, toast */
/* exported drawAppPanel */
// The app panel in the wizard: which save folder to follow, the game folder,
// start with Windows, and the companion's folders in the file manager.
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
    <span class="ap-label">Game folder</span>
    <span class="ap-path" id="appGamePath"></span>
    <button class="btn small" type="button" data-open="game">Open folder</button>
    <div class="ap-wide ap-game">
      <input id="appGameIn" autocomplete="off" spellcheck="false" aria-label="Grim Dawn folder"
        placeholder="Paste a different Grim Dawn folder, e.g. D:\\Games\\Grim Dawn">
      <button class="btn small" id="appGameSet" type="button">Use this folder</button>
      <button class="btn small ghost" id="appGameAuto" type="button">Find automatically</button>
    </div>
  </div>
  <label class="check ap-auto"><input type="checkbox" id="appAuto"> Start Cairnkeeper with Windows</label>
  <div class="ap-data">
    <p>Your progress and Hall of the Fallen are saved on this PC, with a backup each day, so clearing browser data can't erase them.</p>
    <button class="btn small" type="button" data-open="data">Open data folder</button>
  </div>`;

function showPath(el, path, missing) {
  el.textContent = path || missing;
  el.classList.toggle('missing', !path);
}

function drawAppPanel() {
  const panel = $('#appPanel');
  if (!panel.firstElementChild) panel.innerHTML = APP_PANEL;
  const roots = APP.roots || [];
  const active = roots.find((r) => r.id === APP.active);
  $('#appVer').textContent = 'v' + APP.version;
  let opts = `<option value="">Automatic${active ? ` (now: ${esc(active.label)})` : ''}</option>`;
  for (const r of roots) opts += `<option value="${esc(r.id)}">${esc(r.label)} · ${esc(r.count)} file${r.count === 1 ? '' : 's'}</option>`;
  const sel = $('#appSaves');
  sel.innerHTML = opts;
  sel.value = APP.saveRoot || '';
  if (sel.selectedIndex < 0) sel.value = '';
  showPath($('#appSavePath'), active && active.path, 'No Grim Dawn save folder found.');
  showPath($('#appGamePath'), APP.game && APP.game.found && APP.game.path, 'Not found. Paste your Grim Dawn folder below.');
  $('#appAuto').checked = !!APP.autostart;
}

function postConfig(change) {
  return appFetch('/api/config', { method: 'POST', body: JSON.stringify(change) });
}

// A refused choice goes unnoticed: the information read afterwards shows what
// the companion follows. An unreachable companion leaves the panel as it was.
async function chooseSaveRoot(id) {
  try {
    await postConfig({ saveRoot: id });
    const r = await appFetch('/api/info');
    if (r.ok) APP = await r.json();
  } catch {
    return;
  }
  drawAppPanel();
  AppMode.startSaves();
}

// The game folder, or automatic detection for an empty one.
async function setGameDir(dir) {
  try {
    const r = await postConfig({ gameDir: dir });
    if (!r.ok) return toast((await r.text()).trim());
    APP = await r.json();
  } catch (e) {
    return toast(`Couldn't change that: ${e.message}`);
  }
  $('#appGameIn').value = '';
  drawAppPanel();
  AppMode.startGear();
}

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
  toast(on ? 'Cairnkeeper will open when Windows starts' : "Cairnkeeper won't open with Windows");
}

$('#appPanel').addEventListener('change', (e) => {
  if (e.target.id === 'appSaves') chooseSaveRoot(e.target.value);
  else if (e.target.id === 'appAuto') setAutostart(e.target);
});
$('#appPanel').addEventListener('click', (e) => {
  const open = e.target.closest('[data-open]');
  if (open) appFetch('/api/open?what=' + open.dataset.open, { method: 'POST' }).catch(() => {});
  else if (e.target.id === 'appGameSet') {
    const dir = $('#appGameIn').value.trim();
    if (dir) setGameDir(dir);
  } else if (e.target.id === 'appGameAuto') setGameDir('');
});

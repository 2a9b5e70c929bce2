// The build dialog: how to import a character's save into the Grimtools
// calculator, and the build link that comes back, stored on the character.
import { $, copyText, toast } from '../shell/shared.js';
import { get, update } from '../state/store.js';
import { ADDR } from '../shell/settings.js';
import { PATHS, breakPaths, pathHTML } from '../shell/os-paths.js';
import { APP } from '../shell/link.js';

let buildId = null;
let buildFile = '';  // the save's whole path, as "Copy" gives it

// Where the character's save is: below the save folder the companion follows,
// else below the game's usual save folder on this system.
const followedRoot = () => APP && (APP.roots || []).find((r) => r.id === APP.active);

function buildSavePath(c) {
  const folder = c.link ? c.link.split('#fallen-')[0] : 'main/_' + c.name;
  const root = followedRoot();
  const base = root ? root.path : PATHS.saveDir;
  const rel = (root ? folder : folder.replace(/^save\//i, '')).replace(/\//g, PATHS.sep);
  return [base, rel, 'player.gdc'].join(PATHS.sep);
}

// The normalised link when it is a Grimtools calculator address, else null.
function buildLink(text) {
  let u;
  try {
    u = new URL(text.trim());
  } catch {
    return null;
  }
  const host = u.hostname.toLowerCase();
  const ours = host === ADDR.mapDomain || host.endsWith('.' + ADDR.mapDomain);
  return u.protocol === 'https:' && ours && u.pathname.startsWith('/calc/') ? u.href : null;
}

function openBuild(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c) return;
  buildId = id;
  buildFile = buildSavePath(c);
  $('#buildPath').innerHTML = pathHTML(buildFile);
  // Where the save folder usually is matters only when the path above is a guess.
  $('#buildWhere').innerHTML = followedRoot() ? 'This only works while the character\'s save file still exists.'
    : breakPaths(PATHS.saveWhere);
  // A grave's kept save imports as well, after the game's own file is gone.
  $('#buildKept').hidden = !c.keptSave;
  $('#buildKept [data-lastsave]').dataset.lastsave = id;
  $('#buildT').textContent = `Build ${c.name} on Grimtools`;
  $('#buildLeft').dataset.left = id;
  $('#buildLeft').textContent = `The shrines ${c.name} left, on the map`;
  $('#buildUrl').value = c.buildUrl || '';
  $('#buildErr').textContent = '';
  $('#buildClear').hidden = !c.buildUrl;
  $('#buildModal').classList.add('open');
}

const buildChar = () => get().chars.find((x) => x && x.id === buildId);
const closeBuild = () => $('#buildModal').classList.remove('open');

export function init() {
  $('#buildForm').addEventListener('submit', (e) => {
    e.preventDefault();
    const c = buildChar();
    if (!c) return closeBuild();
    const link = buildLink($('#buildUrl').value);
    if (!link) {
      $('#buildErr').textContent = `That doesn't look like a Grimtools build link (${ADDR.calc}…).`;
      return;
    }
    update(() => {
      c.buildUrl = link;
    });
    closeBuild();
    toast('Build link saved');
  });

  $('#buildClear').addEventListener('click', () => {
    const c = buildChar();
    if (c) {
      update(() => {
        delete c.buildUrl;
      });
    }
    closeBuild();
  });

  $('#buildCopy').addEventListener('click', async () => {
    toast((await copyText(buildFile)) ? 'Path copied' : 'Select the path and copy it manually');
  });

  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-build]');
    if (b) openBuild(b.dataset.build);
  });
}

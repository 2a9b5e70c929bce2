// The "Sync Grim Dawn" dialog (the wizard): step 1 picks the saves, step 2
// the game folder (the gear data); and the sync card's main button. What it
// asks of sync and the gear data goes through the handlers boot binds.
import { $, copyText, toast } from '../shell/shared.js';
import { APP } from '../shell/link.js';
import { get, update } from '../state/store.js';
import { now, savesSynced, watch } from '../state/session.js';
import { PATHS } from '../shell/os-paths.js';

const LIVE_NEEDS = 'Live sync needs Chrome or Edge';
const canLive = () => typeof showDirectoryPicker === 'function';

// { connect(kind), reconnect(), stop(), refresh(), loadOnce(files),
//   forgetCopies(), startApp() }, set by init.
let handlers = null;

// The status line's first words, as plain text ("Live · watching 2 save files").
function firstWords(html) {
  const el = document.createElement('span');
  el.innerHTML = html;
  return el.textContent.split(/[.(]/)[0].trim();
}

// Which of the live sync buttons show: "off", "live" or "reconnect".
function drawButtons(mode) {
  const c = $('#syncConnect');
  c.disabled = !canLive();
  c.title = canLive() ? '' : LIVE_NEEDS;
  $('#syncReconnect').hidden = mode !== 'reconnect';
  $('#syncStop').hidden = mode === 'off';
}

// Redraws what follows from the two status lines.
function draw() {
  const synced = savesSynced();
  const { gear, sync, syncButtons } = now();
  const ready = gear.ready && !gear.unmatched;
  const live = syncButtons === 'live';
  $('#wzSaves').textContent = synced ? '✓ ' + firstWords(sync.html) : '';
  $('#wzGame').textContent = ready ? '✓ Ready' : '';
  $('#wzStep1').classList.toggle('next', !synced);
  $('#wzStep2').classList.toggle('next', synced && !ready);
  const button = live ? 'Sync now' : synced ? 'Sync again' : 'Sync Grim Dawn';
  $('#syncAll').textContent = button;
  // Named as the button reads; live sync needs no click at all.
  $('#wzDone').textContent = !(synced && ready) ? ''
    : live ? 'All set. Your characters stay synced while you play.' : `All set. Next time, just click ${button}.`;
}

export function openWizard() {
  $('#steamSteps').hidden = get().saveSource !== 'steam';
  draw();
  $('#wizModal').classList.add('open');
}

// Browsers block live access to the Steam folder under Program Files: the
// user pastes its path into the upload's folder window instead.
function steamUpload() {
  copyText(PATHS.steamUserdata);
  $('#syncOnce').click();
}

function choose(change) {
  update((s) => Object.assign(s, change));
}

export function init(bound) {
  handlers = bound;
  watch(['sync', 'game', 'gear', 'syncButtons'], draw);
  watch(['syncButtons'], (s) => drawButtons(s.syncButtons));

  $('#syncConnect').addEventListener('click', () => {
    choose({ saveSource: 'local' });
    $('#steamSteps').hidden = true;
    handlers.connect('local');
  });

  $('#syncSteam').addEventListener('click', async () => {
    choose({ saveSource: 'steam' });
    $('#steamSteps').hidden = false;
    $('#steamPath').textContent = PATHS.steamUserdata;
    copyText(PATHS.steamUserdata);
    if (!canLive()) return $('#syncOnce').click();
    $('#steamFallback').hidden = true;
    if ((await handlers.connect('steam')) === 'ok') {
      choose({ steamLive: true });
    } else {
      $('#steamFallback').hidden = false;
    }
  });

  $('#steamOnce').addEventListener('click', () => {
    choose({ steamLive: false });
    $('#steamFallback').hidden = true;
    steamUpload();
  });

  // The folder upload hands its files over once and is cleared for the next use.
  $('#syncOnce').addEventListener('change', (e) => {
    const files = [...e.target.files];
    e.target.value = '';
    handlers.loadOnce(files);
  });

  $('#syncReconnect').addEventListener('click', () => handlers.reconnect());
  $('#syncStop').addEventListener('click', () => handlers.stop());
  $('#syncForget').addEventListener('click', async () => {
    let n;
    try {
      n = await handlers.forgetCopies();
    } catch (e) {
      return toast(`Couldn't forget the saved character files: ${e.message}`);
    }
    handlers.stop();
    toast(n ? `Forgot ${n} saved character file${n > 1 ? 's' : ''}. Your tracker progress is kept.` : 'No saved character files');
  });

  $('#syncSetup').addEventListener('click', openWizard);

  $('#syncAll').addEventListener('click', async () => {
    const s = get();
    if (now().away) return toast("Can't sync while Cairnkeeper isn't running. Start it again: this page picks up by itself.");
    if (now().syncButtons === 'live') {
      await handlers.refresh();
      return toast('Synced');
    }
    if (APP) return handlers.startApp();
    const reconnecting = !$('#syncReconnect').hidden;
    const gearReady = now().gear.ready;
    if (s.saveSource === 'steam') {
      if (s.steamLive && reconnecting) return handlers.reconnect();
      if (gearReady) return steamUpload();
    } else if (s.saveSource === 'local' && gearReady && reconnecting) {
      return handlers.reconnect();
    }
    openWizard();
  });
}

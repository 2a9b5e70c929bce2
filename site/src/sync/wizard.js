// The "Sync Grim Dawn" dialog (the wizard): step 1 picks the saves, step 2
// the game folder (the gear data); and the sync card's main button.
import { $, copyText, toast } from '../shell/shared.js';
import { APP } from '../shell/link.js';
import { AppMode } from '../app/mode.js';
import { Game } from '../gear/game.js';
import { S, save } from '../state/state.js';
import { Sync } from './sync.js';
import { forgetCopies } from './copies.js';
import { companionAway, savesSynced, syncSummary } from './card.js';
import { PATHS } from '../shell/os-paths.js';

// Redraws what follows from the two status lines; runs whenever either
// line's text changes, and on opening.
function wizUpdate() {
  const synced = savesSynced();
  const gear = Game.ready && !Game.unmatched;
  $('#wzSaves').textContent = synced ? '✓ ' + $('#syncStatus').textContent.split(/[.(]/)[0].trim() : '';
  $('#wzGame').textContent = gear ? '✓ Ready' : '';
  $('#wzStep1').classList.toggle('next', !synced);
  $('#wzStep2').classList.toggle('next', synced && !gear);
  const button = Sync.live ? 'Sync now' : synced ? 'Sync again' : 'Sync Grim Dawn';
  $('#syncAll').textContent = button;
  // Named as the button reads; live sync needs no click at all.
  $('#wzDone').textContent = !(synced && gear) ? ''
    : Sync.live ? 'All set. Your characters stay synced while you play.' : `All set. Next time, just click ${button}.`;
  syncSummary();
}

const statusWatch = new MutationObserver(wizUpdate);
for (const id of ['#syncStatus', '#gameStatus']) {
  statusWatch.observe($(id), { childList: true, characterData: true, subtree: true });
}
// Closing the wizard may be the moment the sync card folds itself.
statusWatch.observe($('#wizModal'), { attributes: true, attributeFilter: ['class'] });

export function openWizard() {
  $('#steamSteps').hidden = S.saveSource !== 'steam';
  wizUpdate();
  $('#wizModal').classList.add('open');
}

// Browsers block live access to the Steam folder under Program Files: the
// user pastes its path into the upload's folder window instead.
function steamUpload() {
  copyText(PATHS.steamUserdata);
  $('#syncOnce').click();
}

$('#syncConnect').addEventListener('click', () => {
  S.saveSource = 'local';
  save();
  $('#steamSteps').hidden = true;
  Sync.connect('local');
});

$('#syncSteam').addEventListener('click', async () => {
  S.saveSource = 'steam';
  save();
  $('#steamSteps').hidden = false;
  $('#steamPath').textContent = PATHS.steamUserdata;
  copyText(PATHS.steamUserdata);
  if (!Sync.canLive) return $('#syncOnce').click();
  $('#steamFallback').hidden = true;
  if ((await Sync.connect('steam')) === 'ok') {
    S.steamLive = true;
    save();
  } else {
    $('#steamFallback').hidden = false;
  }
});

$('#steamOnce').addEventListener('click', () => {
  S.steamLive = false;
  save();
  $('#steamFallback').hidden = true;
  steamUpload();
});

$('#syncReconnect').addEventListener('click', () => Sync.reconnect());
$('#syncStop').addEventListener('click', () => Sync.stop());
$('#syncForget').addEventListener('click', async () => {
  let n;
  try {
    n = await forgetCopies();
  } catch (e) {
    return toast(`Couldn't forget the saved character files: ${e.message}`);
  }
  Sync.stop();
  toast(n ? `Forgot ${n} saved character file${n > 1 ? 's' : ''}. Your tracker progress is kept.` : 'No saved character files');
});

$('#syncSetup').addEventListener('click', openWizard);

$('#syncAll').addEventListener('click', async () => {
  if (companionAway()) return toast("Can't sync while Cairnkeeper isn't running. Start it again: this page picks up by itself.");
  if (Sync.live) {
    await Sync.refresh();
    return toast('Synced');
  }
  if (APP) return AppMode.start();
  const reconnecting = !$('#syncReconnect').hidden;
  if (S.saveSource === 'steam') {
    if (S.steamLive && reconnecting) return Sync.reconnect();
    if (Game.ready) return steamUpload();
  } else if (S.saveSource === 'local' && Game.ready && reconnecting) {
    return Sync.reconnect();
  }
  openWizard();
});

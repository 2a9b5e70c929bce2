// The wizard's step 2 (web mode): the game folder, picked once by upload and
// kept in the browser, or followed where it is through the folder picker.
import { $, copyText, toast } from '../shell/shared.js';
import { PATHS } from '../shell/os-paths.js';
import { Game } from './game.js';
import { gearUploaded } from './dialog.js';

$('#gamePath').textContent = PATHS.gameDir;
$('#gameLive').hidden = typeof showDirectoryPicker !== 'function';

$('#gamePathCopy').addEventListener('click', async () => {
  toast((await copyText(PATHS.gameDir)) ? 'Path copied' : 'Select the path and copy it manually');
});

$('#gamePick').addEventListener('click', () => {
  copyText(PATHS.gameDir);
  $('#gameOnce').click();
});

$('#gameLive').addEventListener('click', () => Game.connect());
$('#gameReconnect').addEventListener('click', () => Game.reconnect());
$('#gameStop').addEventListener('click', () => Game.stop());

// The upload's file list is copied before the input is cleared for the next use.
$('#gameOnce').addEventListener('change', async (e) => {
  const files = [...e.target.files];
  e.target.value = '';
  await Game.loadOnce(files);
  gearUploaded();
});

// The wizard's step 2 (web mode): the game folder, picked once by upload and
// kept in the browser, or followed where it is through the folder picker.
import { $, copyText, toast } from '../shell/shared.js';
import { PATHS } from '../shell/os-paths.js';
import { watch } from '../state/session.js';
import { gearUploaded } from './dialog.js';

// Off, on or reconnect.
function drawButtons(mode) {
  $('#gameReconnect').hidden = mode !== 'reconnect';
  $('#gameStop').hidden = mode !== 'on';
  $('#gamePick').textContent = mode === 'on' ? 'Pick game folder again' : 'Pick game folder';
}

// `handlers`: what the step asks of the gear data, { connect, reconnect, stop, loadOnce(files) }.
export function init(handlers) {
  watch(['gameButtons'], (s) => drawButtons(s.gameButtons));
  $('#gamePath').textContent = PATHS.gameDir;
  $('#gameLive').hidden = typeof showDirectoryPicker !== 'function';

  $('#gamePathCopy').addEventListener('click', async () => {
    toast((await copyText(PATHS.gameDir)) ? 'Path copied' : 'Select the path and copy it manually');
  });

  $('#gamePick').addEventListener('click', () => {
    copyText(PATHS.gameDir);
    $('#gameOnce').click();
  });

  $('#gameLive').addEventListener('click', () => handlers.connect());
  $('#gameReconnect').addEventListener('click', () => handlers.reconnect());
  $('#gameStop').addEventListener('click', () => handlers.stop());

  // The upload's file list is copied before the input is cleared for the next use.
  $('#gameOnce').addEventListener('change', async (e) => {
    const files = [...e.target.files];
    e.target.value = '';
    await handlers.loadOnce(files);
    gearUploaded();
  });
}

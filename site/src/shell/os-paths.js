// Example folders and file paths in the form of the system the game runs on:
// the companion says which; a web page guesses from the browser. Linux
// players run the game through Proton, so their folders are Steam's there.
import { APP, appInfo } from './link.js';

function pathsFor(linux) {
  const sep = linux ? '/' : '\\';
  return linux ? {
    linux,
    sep,
    gameDir: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirShort: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirOther: '~/Games/Grim Dawn',
    steamUserdata: '~/.local/share/Steam/userdata',
    saveWhere: 'The save folder is usually ~/.local/share/Steam/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save (or ~/.local/share/Steam/userdata/…/219990/remote/save with Steam Cloud). This only works while the character\'s save file still exists.',
  } : {
    linux,
    sep,
    gameDir: 'C:\\Program Files (x86)\\Steam\\steamapps\\common\\Grim Dawn',
    gameDirShort: 'Steam\\steamapps\\common\\Grim Dawn',
    gameDirOther: 'D:\\Games\\Grim Dawn',
    steamUserdata: 'C:\\Program Files (x86)\\Steam\\userdata',
    saveWhere: 'The save folder is usually Documents\\My Games\\Grim Dawn\\save (or Steam\\userdata\\…\\219990\\remote\\save with Steam Cloud). This only works while the character\'s save file still exists.',
  };
}

// The browser's guess, until the companion (if any) tells its system.
export const PATHS = pathsFor(/linux/i.test(navigator.userAgentData?.platform || navigator.platform || '') && !/android/i.test(navigator.userAgent));

// The web wizard's Windows texts give way to Linux ones (the root element
// carries `linux`); the app's panel has the companion's own paths.
document.documentElement.classList.toggle('linux', PATHS.linux);
appInfo.then(() => {
  if (!APP) return;
  Object.assign(PATHS, pathsFor(APP.os === 'linux'));
  document.documentElement.classList.remove('linux');
});

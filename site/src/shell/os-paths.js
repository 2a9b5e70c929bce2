// Example folders and file paths in the form of the system the game runs on:
// the companion says which; a web page guesses from the browser. Linux
// players run the game through Proton, so their folders are Steam's there.
import { APP, appInfo } from './link.js';
import { esc } from './shared.js';

function pathsFor(linux) {
  const sep = linux ? '/' : '\\';
  return linux ? {
    linux,
    sep,
    gameDir: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirShort: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirOther: '~/Games/Grim Dawn',
    steamUserdata: '~/.local/share/Steam/userdata',
    saveDir: '~/.local/share/Steam/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save',
    saveWhere: 'The save folder is usually ~/.local/share/Steam/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save (or ~/.local/share/Steam/userdata/…/219990/remote/save with Steam Cloud). This only works while the character\'s save file still exists.',
  } : {
    linux,
    sep,
    gameDir: 'C:\\Program Files (x86)\\Steam\\steamapps\\common\\Grim Dawn',
    gameDirShort: 'Steam\\steamapps\\common\\Grim Dawn',
    gameDirOther: 'D:\\Games\\Grim Dawn',
    steamUserdata: 'C:\\Program Files (x86)\\Steam\\userdata',
    saveDir: '%USERPROFILE%\\Documents\\My Games\\Grim Dawn\\save',
    saveWhere: 'The save folder is usually Documents\\My Games\\Grim Dawn\\save (or Steam\\userdata\\…\\219990\\remote\\save with Steam Cloud). This only works while the character\'s save file still exists.',
  };
}

// The browser's guess, until the companion (if any) tells its system.
export const PATHS = pathsFor(/linux/i.test(navigator.userAgentData?.platform || navigator.platform || '') && !/android/i.test(navigator.userAgent));

// The web wizard's Windows texts give way to Linux ones (the root element
// carries `linux`); the app's panel has the companion's own paths. Settles
// once they follow the companion's answer.
export function init() {
  document.documentElement.classList.toggle('linux', PATHS.linux);
  return appInfo.then(() => {
    if (!APP) return;
    Object.assign(PATHS, pathsFor(APP.os === 'linux'));
    document.documentElement.classList.remove('linux');
  });
}

// The companion's home folder, read off its data folder's usual place
// ($HOME/.local/share, %APPDATA% under the profile); '' when it is elsewhere.
function homeDir() {
  const m = APP?.dataDir?.match(/^(.+?)(?:\/\.local\/share|\\AppData\\Roaming)[\\/]Cairnkeeper$/i);
  return m ? m[1] : '';
}

// A path as the player reads it: the home folder as "~" on Linux, as
// %USERPROFILE% on Windows.
export function shortPath(p) {
  const home = homeDir();
  if (!home || !p) return p || '';
  const head = p.slice(0, home.length);
  const rest = p.slice(home.length);
  const same = PATHS.linux ? head === home : head.toLowerCase() === home.toLowerCase();
  if (!same || (rest && rest[0] !== PATHS.sep)) return p;
  return (PATHS.linux ? '~' : '%USERPROFILE%') + rest;
}

// A text as markup whose paths wrap after their separators, not mid-name.
export const breakPaths = (text) => esc(text).replace(/[\\/]/g, '$&<wbr>');

// A path as the player reads it, as such markup.
export const pathHTML = (p) => breakPaths(shortPath(p));

/* global APP */
/* exported PATHS */
// Example folders and file paths in the form of the system the game runs on:
// the companion says which; a web page guesses from the browser. Linux
// players run the game through Proton, so their folders are Steam's there.
const PATHS = (() => {
  const linux = APP ? APP.os === 'linux'
    : /linux|x11/i.test(navigator.platform || navigator.userAgent) && !/android/i.test(navigator.userAgent);
  const sep = linux ? '/' : '\\';
  return linux ? {
    linux,
    sep,
    gameDir: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirShort: '~/.local/share/Steam/steamapps/common/Grim Dawn',
    gameDirOther: '~/Games/Grim Dawn',
    saveWhere: 'The save folder is usually ~/.local/share/Steam/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save (or ~/.local/share/Steam/userdata/…/219990/remote/save with Steam Cloud). This only works while the character\'s save file still exists.',
  } : {
    linux,
    sep,
    gameDir: 'C:\\Program Files (x86)\\Steam\\steamapps\\common\\Grim Dawn',
    gameDirShort: 'Steam\\steamapps\\common\\Grim Dawn',
    gameDirOther: 'D:\\Games\\Grim Dawn',
    saveWhere: 'The save folder is usually Documents\\My Games\\Grim Dawn\\save (or Steam\\userdata\\…\\219990\\remote\\save with Steam Cloud). This only works while the character\'s save file still exists.',
  };
})();

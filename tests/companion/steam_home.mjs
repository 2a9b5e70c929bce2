// A fake HOME as a Linux player running the game through Steam's Proton has
// it: Steam under ~/.local/share/Steam, also reached through the symbolic link
// ~/.steam/steam; cloud saves of two Steam accounts; local saves in the game's
// Proton prefix; and the game itself in a second Steam library.
import fs from 'node:fs';
import path from 'node:path';
import { put } from './harness.mjs';

export const T0 = Date.UTC(2024, 0, 1);
export const T1 = Date.UTC(2024, 5, 1, 12, 0, 0, 250);
export const T2 = Date.UTC(2024, 6, 1, 8, 30, 0, 125);

export function steamHome(home) {
  const steam = path.join(home, '.local/share/Steam');
  const library = path.join(home, 'Games/SteamLibrary');
  const cloud = (account) => path.join(steam, 'userdata', account, '219990/remote/save');
  const local = path.join(steam, 'steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save');
  const game = path.join(library, 'steamapps/common/Grim Dawn');

  put(path.join(local, 'main/_Local/player.gdc'), 'local hero', T1);
  put(path.join(cloud('111'), 'main/_Cloud/player.gdc'), 'cloud hero', T0);
  put(path.join(cloud('111'), 'main/_Newest/player.gdc'), 'newest hero', T2);
  put(path.join(cloud('222'), 'main/_Other/player.gdc'), 'other hero', T0);
  put(path.join(game, 'database/database.arz'), Buffer.alloc(4096, 7));
  put(path.join(steam, 'steamapps/libraryfolders.vdf'),
    `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${steam}"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"${library}"\n\t}\n}\n`);
  fs.mkdirSync(path.join(home, '.steam'), { recursive: true });
  fs.symlinkSync(steam, path.join(home, '.steam/steam'));
  return { steam, library, cloud, local, game };
}

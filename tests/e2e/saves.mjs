// Character saves on disk for the browser tests: the Linux places where the
// companion finds them (a Steam Cloud folder, a Wine prefix's Documents), and
// writes whose modification times always move forward, so that a rewrite
// within the same millisecond still counts as a change.
import path from 'node:path';
import { put } from '../companion/harness.mjs';
import { encodeSave } from '../encoders/save-encoder.mjs';

export const STEAM_ACCOUNT = '40001';
export const WINE_USER = 'tester';

export const steamCloudSaves = (home) =>
  path.join(home, '.local/share/Steam/userdata', STEAM_ACCOUNT, '219990/remote/save');
export const winePrefix = (home) => path.join(home, 'wine');
export const localSaves = (home) =>
  path.join(winePrefix(home), 'drive_c/users', WINE_USER, 'Documents/My Games/Grim Dawn/save');
// The environment that makes the companion look in that Wine prefix.
export const saveEnv = (home) => ({ WINEPREFIX: winePrefix(home), USER: WINE_USER });

let clock = Date.UTC(2026, 0, 1);

// Writes `bytes` (or a save made from a description) to <root>/main/<folder>/player.gdc.
export function writeSave(root, folder, save, { mtime } = {}) {
  clock += 60000;
  return put(path.join(root, 'main', folder, 'player.gdc'), save instanceof Uint8Array ? save : encodeSave(save), mtime ?? clock);
}

export { encodeSave };

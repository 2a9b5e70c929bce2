// What the held-count browser tests share: a fake install whose item records
// name some offerings, the account-wide files beside the saves in the 1.3
// layouts (the shared stashes and the Smuggler's material storages), written
// with modification times that always move forward, and stacks of items.
import path from 'node:path';
import { put, tempHome } from '../companion/harness.mjs';
import { steamCloudSaves } from './saves.mjs';
import { writeInstall } from './install.mjs';
import { encodeStash, encodeStorage } from '../encoders/stash-encoder.mjs';

export const V = 11;  // the 1.3 layouts of the bags, stash tabs and shared stash
export const CRYSTAL = 'records/items/materia/compa_aethercrystal.dbr';
export const PLATING = 'records/items/crafting/materials/craft_scavengedplating.dbr';
export const SHARD = 'records/items/crafting/materials/craft_aethershard.dbr';
export const SWORD = 'records/items/sword.dbr';

// The install in the home's GOG folder, naming the three offerings and a sword.
function installWithOfferings(home) {
  writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), {
    records: {
      [CRYSTAL]: { Class: 'ItemRelic', description: 'tagCompA05' },
      [PLATING]: { Class: 'OneShot_Scroll', itemNameTag: 'tagPlating' },
      [SHARD]: { Class: 'ItemRelic', description: 'tagShard' },
      [SWORD]: { Class: 'WeaponMelee_Sword', itemNameTag: 'tagSword' },
    },
    texts: { tagCompA05: 'Aether Crystal', tagPlating: 'Scavenged Plating', tagShard: 'Aether Shard', tagSword: 'Rusted Blade' },
  });
}

// Writers of "transfer.gs[th]" and "reagents.gs[th]" in the save folder `dir`.
function accountFiles(dir) {
  let clock = Date.UTC(2026, 1, 1);
  return {
    writeStash: (name, pages) => put(path.join(dir, name), encodeStash({ version: V, pages }), (clock += 60000)),
    writeStorage: (name, materials) => put(path.join(dir, name), encodeStorage({ materials }), (clock += 60000)),
  };
}

export const stack = (base, n, x = 0) => ({ base, stack: n, x, seedRerolls: 1, affixRerolls: 6 });

// A home with that install and a Steam Cloud save folder, and the writers of its account-wide files.
export function offeringsHome() {
  const home = tempHome();
  const cloud = steamCloudSaves(home);
  installWithOfferings(home);
  return { home, cloud, ...accountFiles(cloud) };
}

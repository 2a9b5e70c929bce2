// GDDB: the game's databases and English texts, read from the install folder's
// files in ranges. The opened game stacks the databases (expansions override the
// base game) and holds every text tag in one map.
import { lz4Block } from './lz4.js';
import { dbKey, openArzFile } from './arz.js';
import { openArcFile } from './arc.js';
import { GameText } from './game-text.js';
import { describeItem, itemName } from './item-describe.js';
import { statLines } from './stat-lines.js';

export const GDDB = (() => {
  const folders = (path) => path.replace(/\\/g, '/').split('/');

  // Base game 0, the Crucible 1, the expansions 10 + their number: later wins.
  function rank(path) {
    const gdx = /gdx(\d+)/i.exec(path);
    if (gdx) return 10 + Number(gdx[1]);
    return /survivalmode/i.test(path) ? 1 : 0;
  }

  function pick(files, folder, test) {
    return files
      .filter((f) => {
        const parts = folders(f.path);
        return parts.length >= 2 && parts[parts.length - 2].toLowerCase() === folder && test(parts[parts.length - 1].toLowerCase());
      })
      .map((f) => ({ ...f, rank: rank(f.path) }))
      .sort((a, b) => a.rank - b.rank);
  }

  async function openGame(files) {
    // A mod's or a save's files never override the game's own.
    const ours = files.filter((f) => !folders(f.path).slice(0, -1).some((d) => /^(mods|save|settings)$/i.test(d)));
    const dbFiles = pick(ours, 'database', (n) => n.endsWith('.arz'));
    const textFiles = pick(ours, 'resources', (n) => n === 'text_en.arc');
    if (!dbFiles.length) throw new Error('No game database found. Pick your Grim Dawn install folder (the one with Grim Dawn.exe).');

    // Every file and text entry is read at once; the texts then go into the map in rank order.
    const textsOf = async (f) => {
      const arc = await openArcFile(f.file);
      return Promise.all(arc.entries.filter((e) => e.name.toLowerCase().endsWith('.txt')).map((e) => arc.read(e)));
    };
    const [dbs, archives] = await Promise.all([
      Promise.all(dbFiles.map((f) => openArzFile(f.file))),
      Promise.all(textFiles.map(textsOf)),
    ]);
    const texts = new Map();
    for (const entries of archives) for (const u8 of entries) GameText.addEntries(GameText.decode(u8), texts);

    // Lookups in flight or done, misses included; a failed read is forgotten.
    const cache = new Map();
    function record(path) {
      if (!path) return Promise.resolve(null);
      const key = dbKey(path);
      let hit = cache.get(key);
      if (!hit) {
        hit = (async () => {
          for (let i = dbs.length - 1; i >= 0; i--) {
            const rec = await dbs[i].record(path);
            if (rec) return rec;
          }
          return null;
        })();
        cache.set(key, hit);
        hit.catch(() => cache.delete(key));
      }
      return hit;
    }

    const text = (tag) => (tag && texts.has(tag) ? GameText.genderize(GameText.clean(texts.get(tag))) : '');
    return {
      record,
      text,
      describe: (item) => describeItem(record, text, item),
      name: (path) => itemName(record, text, path),
      dbs: dbs.map((db) => db.name + ' (' + db.count.toLocaleString('en-US') + ' records)'),
      textCount: texts.size,
    };
  }

  return {
    lz4: lz4Block,
    openArz: openArzFile,
    openArc: openArcFile,
    openGame,
    statLines,
    decodeText: GameText.decode,
    clean: GameText.clean,
    genderize: GameText.genderize,
  };
})();

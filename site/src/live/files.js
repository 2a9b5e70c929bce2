// The live view's reads through the companion: folder listings, save files,
// ranged reads of the game's archives and the relayed map data.
import { appQuery, appRange } from '../app/handles.js';
import { blockFile } from '../readers/file-blocks.js';
import { appFetch } from '../shell/link.js';
import { openArcFile } from '../shell/readers.js';
import { mapDataFromModel, mapDataFromTexts } from './mapdata.js';
import { readLevelTable } from './world.js';
import { readStore, writeStore } from './live-state.js';

// The entries of a folder under a root ("game" or "saves"); a failure throws its text.
export async function liveList(root, path) {
  const r = await appFetch('/api/ls?' + appQuery(root, path));
  if (!r.ok) throw new Error((await r.text()).trim() || "couldn't list " + path);
  return r.json();
}

// A file under the save root: its bytes and modification time.
export async function liveRead(path) {
  const r = await appFetch('/api/read?' + appQuery('saves', path));
  if (!r.ok) throw new Error((await r.text()).trim() || "couldn't read " + path);
  return { bytes: new Uint8Array(await r.arrayBuffer()), mtime: Number(r.headers.get('X-Mtime')) || 0 };
}

// A game archive read by ranges; any read that fails, whatever the reply or
// the network said, fails with "couldn't read " + its path, so that callers
// can tell a read that failed from an entry that doesn't parse.
export function gameArcFile(path, size) {
  return blockFile({
    name: path.slice(path.lastIndexOf('/') + 1),
    size,
    fetchRange: (off, len) => appRange('game', path, off, len).catch(() => {
      throw new Error("couldn't read " + path);
    }),
  });
}

// The entry of a listing with this name in any case, or undefined; a folder that can't be listed has none.
export async function findIn(root, dir, name) {
  try {
    const want = name.toLowerCase();
    return (await liveList(root, dir)).find((e) => !e.dir && e.name.toLowerCase() === want);
  } catch {
    return undefined;
  }
}

const LEVEL_DIRS = ['gdx3/resources', 'gdx2/resources', 'gdx1/resources', 'resources'];
const LEVELS_KEY = 'ck-levels-v2';

// The level table of the newest Levels.arc, from the cache while its path and size are unchanged.
export async function loadLevels() {
  let last = null;
  for (const dir of LEVEL_DIRS) {
    const e = await findIn('game', dir, 'Levels.arc');
    if (!e) continue;
    const path = dir + '/' + e.name;
    const sig = path + ':' + e.size;
    const cached = readStore(LEVELS_KEY);
    if (cached && cached.sig === sig && cached.lv) return cached.lv;
    try {
      const arc = await openArcFile(gameArcFile(path, e.size));
      const entry = arc.entries.find((x) => x.name.toLowerCase().endsWith('world001.map'));
      if (!entry) continue;
      let part = 0;
      const whole = entry.type === 1 && entry.csize === entry.dsize;
      const more = async () => {
        if (whole ? part > 0 : part >= entry.parts) return null;
        return whole ? (part++, arc.read(entry)) : arc.readPart(entry, part++);
      };
      const lv = await readLevelTable(more);
      if (!lv['levels/region0a001.lvl']) throw new Error('the world map in ' + path + ' looks different than expected');
      writeStore(LEVELS_KEY, { sig, lv });
      return lv;
    } catch (err) {
      last = err;
    }
  }
  if (last) throw new Error("couldn't read the game's world map (" + last.message + ')');
  throw new Error("Grim Dawn's level files weren't found. Check the game folder in Sync options.");
}

// The relayed map data: the companion's compact form (`bytes`, with the tag
// of the copies it was cut from), or the two texts from a companion that
// doesn't give it (an older one answers 404) or leaves these texts to the
// page to read (422). A failed answer's text is the error.
async function loadMapSource() {
  const r = await appFetch('/api/gt?f=model');
  if (r.ok) return { tag: r.headers.get('ETag'), bytes: await r.arrayBuffer() };
  if (r.status !== 404 && r.status !== 422) throw new Error((await r.text()).trim());
  const get = async (f) => {
    const t = await appFetch('/api/gt?f=' + f);
    const text = await t.text();
    if (!t.ok) throw new Error(text.trim());
    return text;
  };
  const [data, en] = await Promise.all([get('data'), get('en')]);
  return { data, en };
}

// Whether two loads brought the same map data.
const sameSource = (a, b) => (a.bytes ? !!b.bytes && !!a.tag && a.tag === b.tag : a.data === b.data && a.en === b.en);

// The map data of this window with what it was built from: every view that
// loads it (Live Play, "Shrines left") and every later load take the model
// built from the same data, so it is built once per fetch that brings new
// data; loads at the same time share one fetch.
let kept = null;
let loading = null;

// The map data, built from what the relay gives; a failed answer's text is the error.
export function loadMapData() {
  loading ||= (async () => {
    const got = await loadMapSource();
    if (!kept || !sameSource(kept.source, got)) {
      kept = { source: got, md: got.bytes ? mapDataFromModel(got.bytes) : mapDataFromTexts(got) };
    }
    return kept.md;
  })().finally(() => {
    loading = null;
  });
  return loading;
}

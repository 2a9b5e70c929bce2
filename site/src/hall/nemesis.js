// The nemesis board: the killers of all graves, ranked by how many characters
// each took. Pure: the caller says how a killer's tag reads.
export const UNKNOWN_KILLER = 'Unknown';

const when = (c) => Number(c.diedAt) || 0;

// A killer's identity: its text tag in any case, or the name typed by hand;
// '' when the grave doesn't know.
const killerKey = (c) => String(c.killedBy ?? '').trim().toLowerCase();

// `text(tag)`: the game's English text for a tag ('' when no gear data is
// loaded or the tag has none); `pretty(tag)`: the readable raw tag.
// Gives [{ name, unknown, graves }] with the graves most recent first; the
// killer of most characters first, then the one that killed last; at equal
// counts "Unknown" goes after every named killer.
export function nemesisBoard(graves, { text = () => '', pretty = (tag) => tag } = {}) {
  const byKiller = new Map();
  for (const c of graves) {
    const key = killerKey(c);
    if (!byKiller.has(key)) byKiller.set(key, []);
    byKiller.get(key).push(c);
  }
  const board = [...byKiller].map(([key, list]) => {
    list.sort((a, b) => when(b) - when(a));
    if (!key) return { name: UNKNOWN_KILLER, unknown: true, graves: list };
    const tag = String(list[0].killedBy).trim();
    // One victim's gear lookup may have named the monster where another's didn't.
    const named = text(tag) || list.map((c) => c.names?.[tag]).find(Boolean);
    return { name: named || pretty(tag), unknown: false, graves: list };
  });
  return board.sort((a, b) => b.graves.length - a.graves.length || a.unknown - b.unknown
    || when(b.graves[0]) - when(a.graves[0]) || a.name.localeCompare(b.name));
}

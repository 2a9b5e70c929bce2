// The head the game's account-wide files share (the shared stashes, the
// Smuggler's material storage): the saves' scrambling, a file version word,
// then one block whose body opens with its version, a raw word and the mod
// name. Pure over the scrambled reader.
import { Reader } from './reader.js';
import { NEWER } from './items.js';

function fail(msg) { throw new Error(msg); }

// The reader placed after the mod name, the block's end, its version and
// the mod name. `notThis` is the text for a file of another kind; a version
// above `newest` fails in words.
export function openSharedFile(buf, fileVersion, block, newest, notThis) {
  const r = Reader(buf);
  r.init();
  if (r.int() !== fileVersion) fail(notThis);
  if (r.int() !== block) fail(notThis);
  const len = r.next();
  const end = r.pos + len;
  if (end > r.len) fail('block ' + block + ' runs past end of file');
  const version = r.int();
  if (version > newest) fail(NEWER);
  r.next(); // a raw word, the key itself
  const mod = r.str();
  return { r, end, version, mod };
}

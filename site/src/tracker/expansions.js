// The expansions a character was played with, from its save's header (a set
// of flags), and what that says about the "Expansions you own" setting.
import { $, esc } from '../shell/shared.js';
import { get } from '../state/store.js';

// Flag, the setting's key, the name.
const EXPANSIONS = [[1, 'AoM', 'Ashes of Malmouth'], [2, 'FG', 'Forgotten Gods'], [4, 'FoA', 'Fangs of Asterkarn']];

const flagged = (flags) => EXPANSIONS.filter(([bit]) => flags & bit);

const list = (names) => (names.length < 3 ? names.join(' and ') : names.slice(0, -1).join(', ') + ' and ' + names.at(-1));

// "Ashes of Malmouth, Forgotten Gods, Fangs of Asterkarn"; empty when the
// save doesn't say.
export function playedWith(flags) {
  if (typeof flags !== 'number') return '';
  const names = flagged(flags).map(([, , name]) => name);
  return names.length ? names.join(', ') : 'the base game only';
}

// Beside the setting: the tracked characters played with an expansion it
// leaves out, so a player who owns it can tick it.
export function renderExpansionNote() {
  const notes = [];
  for (const c of get().chars) {
    const flags = c && c.status !== 'fallen' && c.snap && c.snap.expansions;
    if (typeof flags !== 'number') continue;
    const missing = flagged(flags).filter(([, key]) => !get().exp[key]).map(([, , name]) => name);
    if (missing.length) notes.push(`${esc(c.name)} was played with ${esc(list(missing))}, which ${missing.length > 1 ? 'are' : 'is'} not ticked here.`);
  }
  const el = $('#expNote');
  el.hidden = !notes.length;
  el.innerHTML = notes.join(' ');
}

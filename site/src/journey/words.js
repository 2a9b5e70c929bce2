// The journal in the player's words: one line per event, play times as
// "6 h 12 m", and the milestones compared between runs.
import { DIFF_KEYS, LEVEL_MILESTONES, decode } from './journal.js';

export const DIFF_NAMES = ['Normal', 'Elite', 'Ultimate'];

// Play seconds as "6 h 12 m", or "45 m" under an hour.
export function playText(sec) {
  const h = Math.floor(sec / 3600);
  const m = Math.floor((sec % 3600) / 60);
  return h ? `${h} h ${m} m` : `${m} m`;
}

// An axis label of a time in hours, in hours and minutes: "30 m", "6 h", "1 h 15 m".
export function hoursText(hours) {
  const min = Math.round(hours * 60);
  const h = Math.floor(min / 60);
  const m = min % 60;
  return h ? `${h} h${m ? ` ${m} m` : ''}` : `${m} m`;
}

const played = (e) => `${playText(e[2])} played`;

// One event as the list shows it; `shrineName` turns a shrine key into its name.
export function eventText(e, shrineName) {
  switch (e[0]) {
    case 'f': return `First seen at level ${e[3]} · ${played(e)}`;
    case 'l': return `Reached level ${e[3]} · ${played(e)}`;
    case 'd': return `Entered ${DIFF_NAMES[e[3]]} · ${played(e)}`;
    case 's': return `Restored ${shrineName(e[3])} — ${DIFF_NAMES[e[4]]}`;
    case 'p': return `${e[3]} devotion point${e[3] === 1 ? '' : 's'} unlocked`;
    case 'c': return `Crucible best wave ${e[3]}`;
    case 'x': return `Died · ${e[3] === 1 ? 'first death' : `death ${e[3]}`} · ${played(e)}`;
    case 'h': return `† Fell at level ${e[3]} · ${played(e)}`;
    default: return '';
  }
}

// When the run first got somewhere: the play time of the first event that
// shows it, or, when the journal began past it, the first event's play time
// as an upper bound (`before`).
function reached(journal, isEvent, firstPast) {
  const f = journal[0];
  if (f && f[0] === 'f' && firstPast(f)) return { play: f[2], before: true };
  const e = journal.find(isEvent);
  return e ? { play: e[2] } : null;
}

// The milestones of one run: play time to level 50, 94 and 100, to Elite and
// Ultimate, and shrines restored per hour played.
export function milestones(c) {
  const journal = decode(c.journal);
  const levels = LEVEL_MILESTONES.map((m) => reached(journal, (e) => e[0] === 'l' && e[3] >= m, (f) => f[3] >= m));
  // Sync keeps the difficulty entered (`entered`); a journal written before
  // took the save's greatest-difficulty byte for it, which only tells what
  // the character may enter: that is "unlocked".
  const unlocked = (c.snap?.greatestDifficulty ?? 0) & 3;
  const diffs = [1, 2].map((d) => {
    if (c.entered !== undefined && c.entered < d) return unlocked >= d ? { unlocked: true } : null;
    return reached(journal, (e) => e[0] === 'd' && e[3] >= d, (f) => f[4] >= d);
  });
  const shrines = DIFF_KEYS.reduce((n, d) => n + Object.keys((c.done && c.done[d]) || {}).length, 0);
  const play = Math.max(c.snap?.stats?.playTime || 0, ...journal.map((e) => e[2]));
  return { levels, diffs, perHour: play > 0 ? shrines / (play / 3600) : null };
}

// A milestone cell: "6 h 12 m", "≤ 6 h 12 m" when reached before the journal
// began, "unlocked" for a difficulty the character may enter but has not been
// seen in, or "–".
export function milestoneText(m) {
  if (!m) return '–';
  return m.unlocked ? 'unlocked' : `${m.before ? '≤ ' : ''}${playText(m.play)}`;
}

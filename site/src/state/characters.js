// The characters in the state: the one shown, a new one, and the example
// records of older states dropped.
import { get, update } from './store.js';

// A new id: up to 8 base-36 digits of a random fraction.
function uid() {
  return Math.random().toString(36).slice(2, 10);
}

export function cur(s = get()) {
  return s.chars.find((c) => c && c.id === s.active) || null;
}

// Adds a character to `s` (inside an update) and makes it the active one.
export function newChar(s, name, cls, level) {
  const n = Number.parseInt(level, 10);
  const c = {
    id: uid(),
    name,
    cls,
    level: Number.isNaN(n) ? 1 : n,
    status: 'alive',
    created: Date.now(),
    done: { normal: {}, elite: {}, ultimate: {} },
    bonus: 0,
  };
  s.chars.push(c);
  s.active = c.id;
  return c;
}

// Drops the example records of older states. Saves only when something went,
// so that a first start leaves the companion without a file until a real change.
export function cleanState() {
  update((s) => {
    const before = s.chars.length;
    s.chars = s.chars.filter((c) => !c?.sample);
    if (s.chars.length === before && !('sampleSeeded' in s)) return false;
    delete s.sampleSeeded;
  });
}

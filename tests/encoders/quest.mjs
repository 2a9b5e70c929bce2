// Builds quest files from readable descriptions.
//
// QST2 definitions (plain):
//   { uid, flags, tasks: [{ uid, flags, accept: [event], objectives: [{ uid, conditions, actions }],
//     complete: [event], blocker }], tables: [{ locale: 'enUS', strings: [...] }] }
//   event = { conditions: [{ type, args }], actions: [{ type, args }] }
// Arguments are written by their JS form: a number is an int, byte(n) a byte,
// a string a string, an array of strings a list of strings, script([...]) a
// list of script arguments ([int, byte, float, string] each).
//
// quests.gdd progress (scrambled like a character save):
//   { seed, blocks: [{ id: 10, version, tokens }, { id: 11, version, quests: [{ uid, tasks:
//     [{ uid, state, inProgress, objs, tail }] }] }, { id, version, raw: [bytes] }] }
// A task's `tail` (bytes after its counters) defaults to one byte from block
// version 4 on, none before; its `len` replaces the length written.
import { scrambleWriter } from './scramble.mjs';

export const byte = (v) => ({ byte: v });
export const script = (entries) => ({ script: entries });

function plainWriter() {
  const out = [];
  const w = {
    int(v) {
      const dv = new DataView(new ArrayBuffer(4));
      dv.setUint32(0, v >>> 0, true);
      out.push(...new Uint8Array(dv.buffer));
    },
    byte: (v) => out.push(v & 255),
    float(v) {
      const dv = new DataView(new ArrayBuffer(4));
      dv.setFloat32(0, v, true);
      out.push(...new Uint8Array(dv.buffer));
    },
    string(s) {
      const b = new TextEncoder().encode(s);
      w.int(b.length);
      out.push(...b);
    },
    list(items, each) {
      w.int(items.length);
      items.forEach(each);
    },
    arg(a) {
      if (typeof a === 'number') w.int(a);
      else if (typeof a === 'string') w.string(a);
      else if (Array.isArray(a)) w.list(a, w.string);
      else if ('byte' in a) w.byte(a.byte);
      else w.list(a.script, ([i, b, f, s]) => (w.int(i), w.byte(b), w.float(f), w.string(s)));
    },
    bytes: () => Uint8Array.from(out),
  };
  return w;
}

export function encodeQst({ uid, flags = 0, tasks = [], tables = [] }) {
  const w = plainWriter();
  const conditionSet = (conds = []) => {
    w.int(conds.length);
    if (!conds.length) return;
    w.int(0);
    for (const c of conds) {
      w.int(c.type);
      w.byte(0);
      w.int(0);
      (c.args || []).forEach(w.arg);
    }
  };
  const actions = (list = []) => w.list(list, (a) => (w.int(a.type), w.byte(0), (a.args || []).forEach(w.arg)));
  const event = (e) => (w.int(0), conditionSet(e.conditions), actions(e.actions));

  w.int(0x32545351);
  w.int(1);
  w.int(0);
  w.int(uid);
  w.int(flags);
  w.int(tasks.length);
  for (const t of tasks) {
    w.int(t.uid);
    w.int(t.flags || 0);
    w.list(t.accept || [], event);
    w.list(t.objectives || [], (o) => (w.int(o.uid), w.int(0), conditionSet(o.conditions), actions(o.actions)));
    w.list(t.complete || [], event);
    w.byte(t.blocker ? 1 : 0);
    w.byte(0);
  }
  w.list(tables, (t) => (w.string(t.locale), w.list(t.strings, w.string)));
  return w.bytes();
}

const ZERO16 = new Array(16).fill(0);

export function encodeProgress({ seed = 0x2468ace0, blocks = [] }) {
  const w = scrambleWriter(seed);
  w.int(0x58545351).int(1).bytes(ZERO16);
  for (const b of blocks) {
    w.int(b.id).framed(() => {
      w.int(b.version);
      if (b.tokens) {
        w.int(b.tokens.length);
        b.tokens.forEach((t) => w.str(t));
      }
      if (b.quests) {
        w.int(b.quests.length);
        for (const q of b.quests) {
          w.int(q.uid).bytes(ZERO16).int(0).framed(() => {
            w.int(q.tasks.length);
            for (const t of q.tasks) {
              w.int(t.uid).bytes(ZERO16).int(0).framed(() => {
                w.int(t.state).byte(t.inProgress || 0);
                (t.objs || []).forEach((v) => w.int(v));
                w.bytes(t.tail || (b.version >= 4 ? [0] : []));
              }, t.len).next(0);
            }
          }).next(0);
        }
      }
      if (b.raw) w.bytes(b.raw);
    }).next(0);
  }
  return w.done();
}

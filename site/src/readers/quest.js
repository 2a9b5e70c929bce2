// GDQuest: quest definitions (.qst entries of Quests.arc, plain QST2) and a
// character's quest progress (quests.gdd, scrambled like the character save).
import { Reader } from './reader.js';

export const GDQuest = (() => {
  // Plain little-endian reads over one definition; nothing reads past its end.
  function plain(u8) {
    const dv = new DataView(u8.buffer, u8.byteOffset, u8.byteLength);
    const utf8 = new TextDecoder('utf-8');
    let pos = 0;
    const need = (n) => {
      if (pos + n > u8.length) throw new Error('quest definition ends early at ' + pos);
    };
    const r = {
      int() { need(4); pos += 4; return dv.getInt32(pos - 4, true); },
      uint() { need(4); pos += 4; return dv.getUint32(pos - 4, true); },
      byte() { need(1); return u8[pos++]; },
      float() { need(4); pos += 4; return dv.getFloat32(pos - 4, true); },
      string() {
        const n = r.int();
        if (n < 0 || n > 1048576 || pos + n > u8.length) throw new Error('bad string');
        pos += n;
        return utf8.decode(u8.subarray(pos - n, pos));
      },
      count() {
        const n = r.int();
        if (n < 0 || n > 100000) throw new Error('bad count');
        return n;
      },
      list(each) {
        const n = r.count();
        const out = [];
        for (let i = 0; i < n; i++) out.push(each());
        return out;
      },
    };
    return r;
  }

  // Field kinds: s string, i int, b byte, S list of strings, A script arguments.
  const CONDITION_FIELDS = ['sb', 'sib', 'i', 'i', 'i', 'b', 'si', 'sb', 'i', 'sib', 'Si', 'siib', 'sA', 'b', 'sib',
    'si', 'Si', '', 'sb', 'sb', 'sb', 'si', 'i', 'i', 'i', 'ib'];
  const ACTION_FIELDS = [null, 'si', 's', 'si', 'i', 'si', 'si', 'i', 'i', 's', 's', 'sA', 's', 's', 'i', 'i', '', 's',
    'i', 's', 'si', 'sii', 's', 's', 'si', 'i', 'i', 'i', 'sb'];
  // Actions that hand something out, by the reward field they add to: items and
  // tokens list the action's string, the others sum its int.
  const REWARDS = { 4: 'iron', 6: 'items', 8: 'xp', 9: 'tokens', 15: 'skill', 18: 'attr', 20: 'items', 25: 'devotion', 26: 'tribute' };

  function fields(r, kinds) {
    const out = [];
    for (const k of kinds) {
      if (k === 's') out.push(r.string());
      else if (k === 'i') out.push(r.int());
      else if (k === 'b') out.push(r.byte());
      else if (k === 'S') out.push(r.list(r.string));
      else r.list(() => [r.int(), r.byte(), r.float(), r.string()]);
    }
    return out;
  }

  function conditionSet(r) {
    const n = r.count();
    if (n === 0) return;
    r.int();
    for (let i = 0; i < n; i++) {
      const type = r.int();
      if (!(type >= 0 && type < CONDITION_FIELDS.length)) throw new Error('condition type ' + type);
      r.byte();
      r.int();
      fields(r, CONDITION_FIELDS[type]);
    }
  }

  function actions(r, reward) {
    r.list(() => {
      const type = r.int();
      if (!(type >= 1 && type < ACTION_FIELDS.length)) throw new Error('action type ' + type);
      r.byte();
      const [first] = fields(r, ACTION_FIELDS[type]);
      const key = REWARDS[type];
      if (key === 'items' || key === 'tokens') (reward[key] ||= []).push(first);
      else if (key) reward[key] = (reward[key] || 0) + first;
    });
  }

  function event(r, reward) {
    r.int();
    conditionSet(r);
    actions(r, reward);
  }

  function parseQst(u8) {
    const r = plain(u8);
    if (r.uint() !== 0x32545351) throw new Error('not a QST2 file');
    r.int();
    r.int();
    const quest = { uid: r.uint(), flags: r.int(), tasks: [] };
    const nTasks = r.count();
    for (let t = 0; t < nTasks; t++) {
      const task = { uid: r.uint(), flags: r.int(), reward: {} };
      task.nAccept = r.list(() => event(r, task.reward)).length;
      task.objectives = r.list(() => {
        const uid = r.uint();
        r.int();
        conditionSet(r);
        actions(r, task.reward);
        return { uid };
      });
      task.nComplete = r.list(() => event(r, task.reward)).length;
      task.blocker = r.byte() !== 0;
      r.byte();
      quest.tasks.push(task);
    }
    const tables = r.list(() => ({ locale: r.string(), strings: r.list(r.string) }));
    nameFrom(quest, tables.find((t) => t.locale === 'enUS') || tables[0]);
    return quest;
  }

  // The table's strings follow the quest's layout: area, name, then per task its
  // name, its description and one string per event and objective.
  function nameFrom(quest, table) {
    const strings = table ? table.strings : [];
    let used = 0;
    const take = () => (used < strings.length ? strings[used++] : (used++, ''));
    const set = (obj, key) => {
      const s = take();
      if (table) obj[key] = s;
    };
    set(quest, 'area');
    set(quest, 'name');
    for (const task of quest.tasks) {
      set(task, 'name');
      set(task, 'desc');
      used += task.nAccept;
      for (const o of task.objectives) set(o, 'text');
      used += task.nComplete;
    }
    quest.tagsOk = used === strings.length;
  }

  // Any read past the end, also a skip, is the file ending early.
  const endOfFile = /^unexpected end of file|^block runs past end/;

  function parseProgress(u8) {
    const r = Reader(u8);
    try {
      return progress(r);
    } catch (e) {
      if (endOfFile.test(e.message)) throw new Error('unexpected end of quest file', { cause: e });
      throw e;
    }
  }

  function progress(r) {
    // A record whose own reads ran past its end makes the rest meaningless.
    const skipTo = (end) => {
      if (r.pos > end) throw new Error('unexpected end of quest file');
      r.skipTo(end);
    };
    const skip = (n) => r.skipTo(r.pos + n);
    const token = () => {
      const n = r.int();
      if (n > 4096) throw new Error('bad token');
      let s = '';
      for (let i = 0; i < n; i++) s += String.fromCharCode(r.byte());
      return s;
    };
    // A length word, then the record; returns where the record ends.
    const framed = () => {
      const len = r.next();
      return r.pos + len;
    };

    r.init();
    if (r.int() !== 0x58545351) throw new Error('not a quest progress file');
    r.int();
    skip(16);
    const out = { tokens: [], quests: [] };
    while (r.pos < r.len) {
      const id = r.int();
      const end = framed();
      const version = r.int();
      if (id === 10) {
        for (let n = r.int(); n > 0; n--) out.tokens.push(token());
      } else if (id === 11) {
        for (let n = r.int(); n > 0; n--) out.quests.push(quest(version));
      }
      skipTo(end);
      r.next();
    }
    return out;

    function quest(version) {
      const q = { uid: r.int(), tasks: [] };
      skip(16);
      r.int();
      const end = framed();
      for (let n = r.int(); n > 0; n--) q.tasks.push(task(version));
      skipTo(end);
      r.next();
      return q;
    }

    function task(version) {
      const t = { uid: r.int() };
      skip(16);
      r.int();
      const len = r.next();
      const end = r.pos + len;
      t.state = r.int();
      t.inProgress = r.byte();
      // Besides the counters a task holds 6 bytes from block version 4 on, 5 before.
      const count = Math.floor((len - (version >= 4 ? 6 : 5)) / 4);
      t.objs = [];
      for (let i = 0; i < count; i++) t.objs.push(r.int());
      skipTo(end);
      r.next();
      return t;
    }
  }

  return { parseQst, parseProgress };
})();

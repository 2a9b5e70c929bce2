// The readers script: loads without a DOM and leaves the save, shared stash,
// database and quest readers as page globals, the names the app and the
// console use.
import { GDSave } from './save.js';
import { GDStash } from './stash.js';
import { GDDB } from './db.js';
import { GDQuest } from './quest.js';

Object.assign(globalThis, { GDSave, GDStash, GDDB, GDQuest });

// The readers script: loads without a DOM and leaves the save, shared stash,
// material storage, database and quest readers as page globals, the names the
// app and the console use.
import { GDSave } from './save.js';
import { GDStash } from './stash.js';
import { GDStorage } from './storage.js';
import { GDDB } from './db.js';
import { GDQuest } from './quest.js';

Object.assign(globalThis, { GDSave, GDStash, GDStorage, GDDB, GDQuest });

// The readers script: loads without a DOM and leaves the save, database and
// quest readers as page globals, the names the app and the console use.
import { GDSave } from './save.js';
import { GDDB } from './db.js';
import { GDQuest } from './quest.js';

Object.assign(globalThis, { GDSave, GDDB, GDQuest });

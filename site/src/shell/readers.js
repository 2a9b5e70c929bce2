// The readers the app takes from the readers script, which runs first and
// leaves them as page globals: their code is inlined in the page only once.
export const { GDSave, GDStash, GDStorage, GDDB, GDQuest } = globalThis;
export const openArcFile = GDDB.openArc;

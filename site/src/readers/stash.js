// Shared stash reader (transfer.gst for softcore characters, transfer.gsh for
// hardcore ones): the character file's scrambling, one block 18 holding the
// stash pages. A page that makes no sense is stepped over with a warning;
// the pages after it still read.
import { Reader } from './reader.js';
import { PAGE, PAGE_TRIES, readContainer, tally } from './items.js';

export const GDStash = (() => {
  const FILE_VERSION = 2;
  const BLOCK = 18;
  const MAX_PAGES = 100;

  function fail(msg) { throw new Error(msg); }

  function parse(buf) {
    const r = Reader(buf);
    r.init();
    if (r.int() !== FILE_VERSION) fail('not a Grim Dawn shared stash file');
    if (r.int() !== BLOCK) fail('not a Grim Dawn shared stash file');
    const len = r.next();
    const end = r.pos + len;
    if (end > r.len) fail('block 18 runs past end of file');
    const stash = { version: r.int() };
    r.next(); // a raw zero word
    stash.mod = r.str();
    if (stash.version >= 5) stash.expansion = r.byte();
    const n = r.int();
    if (n > MAX_PAGES) fail('bad stash page count');
    stash.pages = [];
    for (let i = 0; i < n; i++) {
      const page = readContainer(r, end, PAGE, PAGE_TRIES);
      if (page.error) (stash.warnings = stash.warnings || []).push('stash page ' + (i + 1) + ' not read (' + page.error + ')');
      stash.pages.push(page);
    }
    // Whatever a later game version writes after the pages is stepped over.
    r.skipTo(end);
    return stash;
  }

  // The pages counted, with what they hold by item record.
  function summary(stash) {
    const t = tally(stash.pages);
    return { pages: t.count, pagesUsed: t.used, items: t.items, unread: t.unread, held: t.held };
  }

  return { parse, summary };
})();

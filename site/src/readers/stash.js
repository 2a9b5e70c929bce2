// Shared stash reader (transfer.gst for softcore characters, transfer.gsh for
// hardcore ones): one block 18 holding the stash tabs, which follow its
// version. A tab that makes no sense is stepped over with a warning; the tabs
// after it still read.
import { openSharedFile } from './shared-file.js';
import { CURRENT, PAGE, layoutsFor, readContainer, tabNames, tally } from './items.js';

export const GDStash = (() => {
  const MAX_PAGES = 100;

  function fail(msg) { throw new Error(msg); }

  function parse(buf) {
    const { r, end, version, mod } = openSharedFile(buf, 2, 18, CURRENT, 'not a Grim Dawn shared stash file');
    const stash = { version, mod };
    if (version >= 5) stash.expansion = r.byte();
    const n = r.int();
    if (n > MAX_PAGES) fail('bad stash page count');
    const tries = layoutsFor(version);
    stash.pages = [];
    for (let i = 0; i < n; i++) {
      const page = readContainer(r, end, PAGE, tries);
      if (page.error) (stash.warnings = stash.warnings || []).push('stash page ' + (i + 1) + ' not read (' + page.error + ')');
      stash.pages.push(page);
    }
    // Whatever a later game version writes after the tabs is stepped over.
    r.skipTo(end);
    return stash;
  }

  // The tabs counted, with what they hold by item record and their names.
  function summary(stash) {
    const t = tally(stash.pages);
    const out = { pages: t.count, pagesUsed: t.used, items: t.items, unread: t.unread, held: t.held };
    const tabs = tabNames(stash.pages);
    if (tabs) out.tabs = tabs;
    return out;
  }

  return { parse, summary };
})();

// What the page shows from its very first frame: a recorder put in before the
// page's own scripts samples the tracker at every animation frame, so a state
// that flashes for one frame is seen as well.
//
// Each sample: `t` (ms since navigation), whether the tracker view shows, the
// character card's name, the selector's text, which of the character bar's
// buttons show, the tabs' text and the devotion total, when shown.
export function recordFrames(page) {
  return page.addInitScript(() => {
    const frames = [];
    window.__frames = frames;
    const shown = (el) => !!el && el.checkVisibility({ visibilityProperty: true });
    const sample = () => {
      const tracker = document.getElementById('trackerView');
      if (tracker) {
        frames.push({
          t: performance.now(),
          tracker: shown(tracker),
          name: document.querySelector('#charCard h2')?.textContent || '',
          select: document.getElementById('charSel')?.textContent || '',
          buttons: ['newChar', 'editChar', 'backupBtn'].filter((id) => shown(document.getElementById(id))),
          tabs: document.getElementById('tabs')?.textContent || '',
          total: shown(document.getElementById('dpVal')) ? document.getElementById('dpVal').textContent : '',
        });
      }
      requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  });
}

// The frames recorded so far.
export const framesOf = (page) => page.evaluate(() => window.__frames);

// Why a frame shows an empty tracker that the settled page (`settled`, its
// last frame) contradicts, or '' when it shows nothing false: the stored
// character, or a quiet state with none of the empty tracker's marks.
export function falseEmpty(frame, settled) {
  if (!frame.tracker) return '';
  const empty = /No characters yet/;
  if (empty.test(frame.select) && !empty.test(settled.select)) return '"No characters yet"';
  const extra = frame.buttons.filter((b) => !settled.buttons.includes(b));
  if (extra.length) return `the buttons ${extra.join(', ')}`;
  if (frame.name === settled.name) return '';
  if (frame.tabs && frame.tabs !== settled.tabs) return `the tabs "${frame.tabs}"`;
  if (frame.total && frame.total !== settled.total) return `the total "${frame.total}"`;
  return '';
}

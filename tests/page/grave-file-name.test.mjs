// File names of a grave's downloads: its name, made safe for every system, and the day it fell.
import test from 'node:test';
import assert from 'node:assert/strict';
import { graveFileName } from '../../site/src/hall/file-name.js';

test('a grave names its files after the character and the day it fell', () => {
  const day = new Date(2026, 2, 10, 23, 30).getTime();  // local time: the local day
  const cases = [
    [{ name: 'Bettany Ashgrove', diedAt: day }, 'gdc', 'Bettany Ashgrove 2026-03-10.gdc'],
    [{ name: 'A/B\\C:D*E?"F<G>H|', diedAt: day }, 'png', 'A_B_C_D_E__F_G_H_ 2026-03-10.png'],
    [{ name: 'Dot. ', diedAt: day }, 'gdc', 'Dot 2026-03-10.gdc'],
    [{ name: 'Tab\tBell\u0007', diedAt: day }, 'gdc', 'Tab_Bell_ 2026-03-10.gdc'],
    [{ name: 'Nameless' }, 'gdc', 'Nameless.gdc'],
    [{ name: '', diedAt: 'soon' }, 'png', 'Fallen.png'],
  ];
  for (const [c, ext, want] of cases) assert.equal(graveFileName(c, ext), want, JSON.stringify(c));
});

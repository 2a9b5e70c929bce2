// The statistics dialog of a character with a snapshot of its save: class,
// attributes, the save's statistics and the records of each difficulty.
// Rows without a value, and boxes without rows, are left out.
import { $, box, esc, fmt, fmtTime } from '../shell/shared.js';
import { DIFFS } from './catalogue.js';
import { get } from '../state/store.js';
import { mastChips } from './chips.js';
import { nameOf } from './names.js';
import { MaterialStorage, SharedStash, stashMode } from './held.js';
import { playedWith } from './expansions.js';

const DATE_SHORT = { year: 'numeric', month: 'short', day: 'numeric' };

const nonZero = (n) => (n ? fmt(n) : '');

// A share as a whole percentage; under 1 % with two digits that tell
// something ("0.19%"), as a rare hit is still more than none.
function percent(part, whole) {
  const p = (part / whole) * 100;
  if (p === 0 || p >= 1) return `${Math.round(p)}%`;
  return p < 0.01 ? '<0.01%' : `${+p.toPrecision(2)}%`;
}

function critShare(st) {
  if (st.critsInflicted == null) return '';
  return fmt(st.critsInflicted) + (st.hitsInflicted ? ` (${percent(st.critsInflicted, st.hitsInflicted)})` : '');
}

// `more`: boxes that go under the right column's.
function statBoxes(snap, st, more) {
  const left = box('Character', [
    ['Experience', fmt(snap.experience)],
    ['Base health', fmt(snap.health)],
    ['Base energy', fmt(snap.energy)],
    ['Devotion unlocked', fmt(snap.devotionUnlocked)],
    ['Unspent skill points', fmt(snap.unspentSkills)],
    ['Unspent attribute points', fmt(snap.unspentAttributes)],
    ['Iron', fmt(snap.iron)],
    ['Tributes', fmt(snap.tributes)],
    ['Last difficulty played', snap.lastDifficulty],
  ]) + box('Combat', [
    ['Time played', fmtTime(st.playTime)],
    ['Monsters killed', fmt(st.kills)],
    ['Heroes killed', fmt(st.heroKills)],
    ['Champions killed', fmt(st.championKills)],
    ['Bosses killed (N / E / U)', Array.isArray(st.bossKills) ? st.bossKills.map(fmt).join(' / ') : ''],
    ['Deaths', fmt(st.deaths)],
    ['Greatest damage dealt', fmt(st.greatestDamageDone)],
    ['Greatest damage taken', fmt(st.greatestDamageReceived)],
  ]);
  const right = box('Hits & potions', [
    ['Hits dealt', fmt(st.hitsInflicted)],
    ['Critical hits dealt', critShare(st)],
    ['Hits taken', fmt(st.hitsReceived)],
    ['Critical hits taken', fmt(st.critsReceived)],
    ['Health potions used', fmt(st.healthPotions)],
    ['Energy potions used', fmt(st.energyPotions)],
    ['XP from kills', fmt(st.xpFromKills)],
  ]) + box('Exploration & loot', [
    ['Shrines restored', fmt(st.shrinesRestored)],
    ['One-shot chests opened', fmt(st.oneShotChests)],
    ['Lore notes found', fmt(st.loreNotes)],
    ['Legendary/epic items found', fmt(st.uniqueItems)],
    ['Randomized items found', fmt(st.randomizedItems)],
    ['Items crafted', fmt(st.itemsCrafted)],
    ['Relics crafted', fmt(st.relicsCrafted)],
    ['Transcendent relics', fmt(st.transcendentRelicsCrafted)],
    ['Mythical relics', fmt(st.mythicalRelicsCrafted)],
    ['Best Crucible wave', nonZero(st.crucibleWave)],
    ['Best Crucible score', nonZero(st.crucibleScore)],
  ]) + more;
  return `<div class="cols2"><div>${left}</div><div>${right}</div></div>`;
}

const pagesOf = (used, all) => `${fmt(used)} of ${fmt(all)}`;
const itemsOf = (n) => `${fmt(n)} item${n === 1 ? '' : 's'}`;

// A row per tab once the game names them (game version 1.3 on), so a player
// recognises each one: "Crystals: 3 items".
const tabRows = (tabs, prefix) =>
  (tabs || []).map((t, i) => [esc(prefix + (t.name || `Tab ${i + 1}`)), itemsOf(t.items)]);

// The totals of the bags and stash tabs, so a player can check the reading
// against the game; for the living, the shared stash and the Smuggler's
// storage of the character's mode as sync read them last.
function storageBox(c, inv) {
  if (!inv) return '';
  const mode = stashMode(c);
  const alive = c.status !== 'fallen';
  const shared = alive && SharedStash[mode] && !SharedStash[mode].error ? SharedStash[mode] : null;
  const storage = alive && MaterialStorage[mode] && !MaterialStorage[mode].error ? MaterialStorage[mode] : null;
  const which = c.hc ? 'hardcore' : 'softcore';
  return box('Bags & stash', [
    ['Items in bags', `${fmt(inv.bagItems)} in ${fmt(inv.bags)} bag${inv.bags === 1 ? '' : 's'}`],
    ['Items in the stash', fmt(inv.stashItems)],
    ['Stash pages used', pagesOf(inv.pagesUsed, inv.pages)],
    ...tabRows(inv.tabs, ''),
    ['Bags or pages not read', nonZero(inv.unread)],
    [`Items in the ${which} shared stash`, shared ? fmt(shared.items) : ''],
    ['Shared stash pages used', shared ? pagesOf(shared.pagesUsed, shared.pages) : ''],
    ...(shared ? tabRows(shared.tabs, 'Shared: ') : []),
    ['Shared stash pages not read', shared ? nonZero(shared.unread) : ''],
    [`Materials in the ${which} Smuggler's storage`, storage ? `${fmt(storage.items)} of ${fmt(storage.materials)} kind${storage.materials === 1 ? '' : 's'}` : ''],
  ]);
}

// One row per difficulty whose greatest monster or last attacker is known.
function recordsTable(c, per) {
  const rows = DIFFS.map((d, i) => {
    const r = per[i];
    if (!r || !(r.greatestMonster || r.lastMonsterHitBy)) return '';
    const level = r.greatestMonster && r.greatestMonsterLevel > 0 ? ` <span class="lvl">lvl ${esc(r.greatestMonsterLevel)}</span>` : '';
    return `<tr><th scope="row">${d.label}</th><td>${esc(nameOf(c, r.greatestMonster) || '–')}${level}</td>
      <td>${esc(nameOf(c, r.lastMonsterHitBy) || '–')}</td></tr>`;
  }).join('');
  if (!rows) return '';
  return `<h3>Records by difficulty</h3><table class="records"><thead><tr><th scope="col">Difficulty</th>
    <th scope="col">Greatest monster slain</th><th scope="col">Last hit by</th></tr></thead><tbody>${rows}</tbody></table>`;
}

function showStats(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c?.snap) return;
  const snap = c.snap;
  const st = snap.stats || {};
  const level = c.deathLevel || snap.level;
  const fell = c.status === 'fallen' && c.diedAt ? `Fell ${new Date(c.diedAt).toLocaleDateString(undefined, DATE_SHORT)}` : '';
  $('#statsT').textContent = c.name;
  $('#statsSub').textContent = [level != null ? `Level ${level}` : '', snap.className || c.cls, fell].filter(Boolean).join(' · ');

  let body = '';
  const played = playedWith(snap.expansions);
  if (played) body += `<p class="played">Played with: ${esc(played)}</p>`;
  const chips = mastChips(snap.masteries, true);
  if (chips) body += `<h3>Classes</h3>${chips}`;
  if (snap.physique != null) {
    const tile = (label, v) => `<div class="tile"><span class="label">${label}</span><b>${fmt(v)}</b></div>`;
    body += `<h3>Attributes</h3><div class="tiles">${tile('Physique', snap.physique)}${tile('Cunning', snap.cunning)}${tile('Spirit', snap.spirit)}</div>`;
  }
  body += `<h3>Stats</h3>${statBoxes(snap, st, storageBox(c, snap.inventory))}`;
  if (Array.isArray(st.perDifficulty)) body += recordsTable(c, st.perDifficulty);
  $('#statsBody').innerHTML = body;

  let foot = '';
  if (c.sample) foot = 'Example data.';
  else if (snap.readAt) foot = `Read from the save file ${new Date(snap.readAt).toLocaleString()}.`;
  $('#statsFoot').textContent = foot;
  $('#statsModal').classList.add('open');
}

export function init() {
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-stats]');
    if (b) showStats(b.dataset.stats);
  });
}

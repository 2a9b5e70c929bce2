// One grave of the Hall of the Fallen: the character carved into a stone.
import { CAP, devo } from '../tracker/catalogue.js';
import { esc } from '../shell/shared.js';
import { mastChips } from '../tracker/chips.js';
import { nameOf } from '../tracker/names.js';

const SHARE = '<svg viewBox="0 0 24 24" aria-hidden="true"><g fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><path d="M12 3v12M7.5 7.5 12 3l4.5 4.5"/><path d="M5 12.5V19a1.5 1.5 0 0 0 1.5 1.5h11A1.5 1.5 0 0 0 19 19v-6.5"/></g></svg>';
const SHOVEL = '<svg viewBox="0 0 24 24" aria-hidden="true"><g transform="rotate(35 12 12)" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><path d="M9.5 2.5h5M12 2.5v10"/><path d="M7.5 12.5h9v3.8q0 3.6-4.5 5.6-4.5-2-4.5-5.6z" fill="currentColor"/></g></svg>';

export function levelAtDeath(c) {
  return Number(c.deathLevel || c.level) || 0;
}

// The snapshot's class name; else the class text without its masteries in
// parentheses; else the header's class tag.
export function graveClass(c) {
  if (c.snap && c.snap.className) return c.snap.className;
  if (c.cls) return c.cls.replace(/\s*\([^)]*\)\s*$/, '');
  return (c.tag || '').replace(/^tag/i, '');
}

// The per-difficulty record with the highest greatest monster; the earlier
// difficulty on equal levels.
export function greatestKill(c) {
  const per = c.snap && c.snap.stats && c.snap.stats.perDifficulty;
  let best = null;
  for (const r of per || []) {
    if (r && r.greatestMonster && (!best || (r.greatestMonsterLevel || 0) > (best.greatestMonsterLevel || 0))) best = r;
  }
  return best;
}

// The locale date of the death, or "Unknown date".
export function fellOn(c) {
  return c.diedAt ? new Date(c.diedAt).toLocaleDateString(undefined, { year: 'numeric', month: 'short', day: 'numeric' }) : 'Unknown date';
}

function killLine(c) {
  const k = greatestKill(c);
  if (!k) return '';
  const name = nameOf(c, k.greatestMonster);
  const lvl = k.greatestMonsterLevel > 0 ? k.greatestMonsterLevel : 0;
  const tip = `Greatest kill: ${name}${lvl ? ` (level ${lvl})` : ''}`;
  return `<div class="g-kill" title="${esc(tip)}"><span class="g-kill-label">Greatest kill</span> ${esc(name)}${lvl ? ` <span class="g-kill-lvl">lvl ${esc(lvl)}</span>` : ''}</div>`;
}

// What killed the character stays on the stone beside any epitaph.
function killerLine(c) {
  if (!c.killedBy) return '';
  const name = nameOf(c, c.killedBy);
  return `<div class="g-kill" title="${esc(`Killed by ${name}`)}"><span class="g-kill-label">Killed by</span> ${esc(name)}</div>`;
}

export function epitaphLine(c) {
  if (!c.cause) return `<div class="g-ep empty" data-ep="${esc(c.id)}" role="button" tabindex="0" title="Click to edit">Add how they fell…</div>`;
  return `<div class="g-ep" data-ep="${esc(c.id)}" role="button" tabindex="0" title="${esc(`${c.cause} (click to edit)`)}">${esc(`“${c.cause}”`)}</div>`;
}

function graveActions(c) {
  const id = esc(c.id);
  let html = '';
  if (c.snap) html += `<button class="g-btn" type="button" data-stats="${id}">View stats</button>`;
  if (c.snap && c.snap.gear) html += `<button class="g-btn" type="button" data-gear="${id}">View gear</button>`;
  if (c.journal) html += `<button class="g-btn" type="button" data-journey="${id}">Journey</button>`;
  // Only a secure web address becomes a link: a restored backup may carry anything.
  if (c.buildUrl && /^https:\/\//i.test(c.buildUrl)) {
    html += `<a class="g-btn" href="${esc(c.buildUrl)}" target="_blank" rel="noopener noreferrer">View build ↗</a>`
      + `<button class="g-btn g-edit" type="button" data-build="${id}" title="Change build link" aria-label="Change build link">✎</button>`;
  } else {
    html += `<button class="g-btn" type="button" data-build="${id}">Build on Grimtools</button>`;
  }
  if (c.keptSave) html += `<button class="g-btn" type="button" data-lastsave="${id}">Download last save</button>`;
  else if (!c.sample) html += '<span class="g-nosave" title="Graves keep the save sync read last; this one was made before that, or by hand.">No save kept</span>';
  return html;
}

export function graveHTML(c) {
  const name = String(c.name ?? '');
  const cls = graveClass(c);
  const chips = c.snap && c.snap.masteries && c.snap.masteries.length ? mastChips(c.snap.masteries, false) : '';
  return `<article class="grave" data-grave="${esc(c.id)}" tabindex="-1">
    ${c.sample ? '<span class="g-example">EXAMPLE</span>' : ''}
    <div class="g-panel">
      <h3 class="g-name${[...name].length > 14 ? ' long' : ''}">${esc(name)}</h3>
      <div class="g-level">Level ${esc(levelAtDeath(c))}${cls ? ' · ' + esc(cls) : ''}</div>
      <div class="g-date">Fell ${esc(fellOn(c))}</div>
      <div class="g-devo"><b>${devo(c).total}<small> / ${CAP}</small></b><span>Devotion points · all sources</span></div>
      ${chips}
      ${killLine(c)}
      ${killerLine(c)}
      ${epitaphLine(c)}
      <div class="g-actions">${graveActions(c)}</div>
    </div>
    <button class="g-rest" type="button" data-trash="${esc(c.id)}" aria-label="Lay ${esc(name)} to rest">${SHOVEL}<span class="g-tip" aria-hidden="true">Lay ${esc(name)} to rest.</span></button>
    <button class="g-share" type="button" data-share="${esc(c.id)}" aria-label="Share ${esc(name)}'s grave as an image">${SHARE}<span class="g-tip" aria-hidden="true">Share as an image</span></button>
  </article>`;
}

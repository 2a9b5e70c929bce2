// The Journey view's markup: the plot of level over play time (the
// character's own run and the runs chosen to compare), the milestones table
// and the events, newest first.
import { esc } from '../shell/shared.js';
import { SHRINES } from '../tracker/catalogue.js';
import { decode } from './journal.js';
import { plotGeometry } from './plot.js';
import { DIFF_NAMES, eventText, hoursText, milestoneText, milestones } from './words.js';

const PLOT_HEIGHT = 300;
// Colours of the compared runs, in the order chosen; the character's own run is the accent.
const RUN_COLOURS = ['#7aa6d6', '#7fc94e', '#c9a23e', '#9152c4', '#2bb3c0', '#b8402e'];
const DIFF_CLASS = ['n', 'e', 'u'];
const LABEL_ROOM = 60;  // pixels a difficulty's label needs right of its line

// A shrine's name, with its zone where another shrine has the same name.
function shrineName(key) {
  const s = SHRINES.find((x) => x.id === key);
  if (!s) return `shrine ${key}`;
  return SHRINES.some((x) => x !== s && x.name === s.name) ? `${s.name} (${s.zone})` : s.name;
}
const levelNow = (c) => (c.status === 'fallen' && c.deathLevel) || c.level;
const runColour = (i) => RUN_COLOURS[i % RUN_COLOURS.length];

const tickText = (t) => (t.hours !== undefined ? hoursText(t.hours) : String(t.level));
const plotTitle = (by) => (by === 'level' ? 'Play time over level reached' : 'Level over play time');
const DOT_R = 5;

function plotSVG(c, journal, others, width, by) {
  const runs = [c, ...others];
  const g = plotGeometry([journal, ...others.map((o) => decode(o.journal))], width, PLOT_HEIGHT, by);
  const { x0, x1, y0, y1 } = g.frame;
  let svg = `<svg class="jr-plot" viewBox="0 0 ${width} ${PLOT_HEIGHT}" width="${width}" height="${PLOT_HEIGHT}" role="img" aria-label="${plotTitle(by)}">`;
  for (const t of g.yTicks) {
    svg += `<line class="jr-grid" x1="${x0}" x2="${x1}" y1="${t.y}" y2="${t.y}"/><text class="jr-tick" x="${x0 - 6}" y="${t.y + 4}" text-anchor="end">${tickText(t)}</text>`;
  }
  for (const t of g.xTicks) svg += `<text class="jr-tick" x="${t.x}" y="${y0 + 18}" text-anchor="middle">${tickText(t)}</text>`;
  svg += `<line class="jr-axis" x1="${x0}" x2="${x1}" y1="${y0}" y2="${y0}"/>`;
  for (const m of g.diffs) {
    // A label near the right edge goes to the left of its line.
    const at = m.x > x1 - LABEL_ROOM ? `x="${m.x - 4}" text-anchor="end"` : `x="${m.x + 4}"`;
    svg += `<g class="jr-diff ${DIFF_CLASS[m.diff]}"><line x1="${m.x}" x2="${m.x}" y1="${y1}" y2="${y0}"/><text ${at} y="${y1 + 11}">${DIFF_NAMES[m.diff]}</text></g>`;
  }
  // The character's own run last, over the others; a single reading is a point.
  const order = [...g.lines.keys()].slice(1).concat(0);
  for (const i of order) {
    const line = g.lines[i];
    const cls = i ? 'other' : 'own';
    const colour = i ? runColour(i - 1) : '';
    const style = i ? ` style="${line.dot ? 'fill' : 'stroke'}:${colour}"` : '';
    const run = `data-run="${esc(runs[i].id)}"`;
    if (line.dot) {
      const [x, y] = line.points[0];
      const tip = `${runs[i].name}: read once, at level ${levelNow(runs[i])}`;
      svg += `<circle class="jr-dot ${cls}" ${run}${style} cx="${x}" cy="${y}" r="${DOT_R}"><title>${esc(tip)}</title></circle>`;
    } else if (line.d) {
      svg += `<path class="jr-line ${cls}" ${run}${style} d="${line.d}"/>`;
    }
  }
  g.lines.forEach((line, i) => {
    const [x, y] = line.points[line.points.length - 1] || [];
    const lift = line.dot ? DOT_R + 4 : 7;
    if (line.fell && x !== undefined) svg += `<text class="jr-fell" x="${x}" y="${y - lift}" text-anchor="middle" style="fill:${i ? runColour(i - 1) : 'var(--blood)'}">†</text>`;
  });
  for (const m of g.shrines) {
    const tip = `Restored ${shrineName(m.key)} — ${DIFF_NAMES[m.diff]}`;
    svg += `<path class="jr-shrine ${DIFF_CLASS[m.diff]}" d="M${m.x} ${m.y - 5}l5 5l-5 5l-5 -5z"><title>${esc(tip)}</title></path>`;
  }
  return `${svg}</svg>`;
}

// The choice of axes: level over play time, or play time over level reached.
function byChoice(by) {
  const b = (value, text) => `<button class="btn small" type="button" data-journey-by="${value}" aria-pressed="${by === value}">${text}</button>`;
  return `<div class="jr-by" role="group" aria-label="Compare by">${b('time', 'By play time')}${b('level', 'By level reached')}</div>`;
}

function legend(c, others) {
  const item = (colour, name) => `<li><i style="background:${colour}"></i>${esc(name)}</li>`;
  return `<ul class="jr-legend">${item('var(--blood)', c.name)}${others.map((o, i) => item(runColour(i), o.name)).join('')}
    <li><i class="jr-key-shrine"></i>Shrine restored</li><li><i class="jr-key-diff"></i>Difficulty entered</li></ul>`;
}

// The other characters with a journey, to overlay; `chosen` holds the ids ticked.
function chooser(c, chars, chosen) {
  const rows = chars.filter((x) => x !== c && x.journal).map((x) => {
    const mark = x.status === 'fallen' ? '† ' : '';
    return `<label class="jr-pick"><input type="checkbox" data-compare="${esc(x.id)}"${chosen.has(x.id) ? ' checked' : ''}>
      ${mark}${esc(x.name)} <span class="muted">· Level ${esc(levelNow(x))}</span></label>`;
  });
  return rows.length ? rows.join('') : '<p class="muted">No other character has a journey yet.</p>';
}

function milestoneRows(runs) {
  return runs.map((x) => {
    const m = milestones(x);
    const tip = (v) => (v?.unlocked ? ' title="The save lets the character enter it; nothing shows it has been there yet"'
      : v?.before ? ' title="Reached before the journey began"' : '');
    const cells = [...m.levels, ...m.diffs].map((v) => `<td${tip(v)}>${milestoneText(v)}</td>`);
    const rate = m.perHour == null ? '–' : m.perHour.toFixed(1);
    return `<tr><th scope="row">${x.status === 'fallen' ? '† ' : ''}${esc(x.name)}</th>${cells.join('')}<td>${rate}</td></tr>`;
  }).join('');
}

function eventList(journal) {
  const items = [...journal].reverse().map((e) => {
    const when = new Date(e[1] * 1000).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
    const kind = e[0] === 's' ? ` jr-ev-s ${DIFF_CLASS[e[4]]}` : ` jr-ev-${e[0]}`;
    return `<li class="jr-ev${kind}"><span>${esc(eventText(e, shrineName))}</span><time>${esc(when)}</time></li>`;
  });
  return `<ol class="jr-events">${items.join('')}</ol>`;
}

// The whole view for character `c`; `chars` are all characters, `chosen`
// the ids of those overlaid, `width` the plot's width in pixels, `by` the
// axes ("time" or "level").
export function journeyHTML(c, chars, chosen, width, by = 'time') {
  const back = c.status === 'fallen' ? '<a class="btn small" href="#fallen">← Hall of the Fallen</a>' : '';
  const head = `<div class="jr-head">${back}<h1>${c.status === 'fallen' ? '† ' : ''}${esc(c.name)}'s journey</h1>
    <p class="muted">Level ${esc(levelNow(c))}${c.cls ? ' · ' + esc(c.cls) : ''}${c.status === 'fallen' ? ' · frozen at the death' : ''}</p></div>`;
  const journal = decode(c.journal);
  if (!journal.length) {
    return `${head}<div class="card jr-empty">No journey yet. Sync records one from the save while you play.</div>`;
  }
  const others = chars.filter((x) => chosen.has(x.id) && x !== c && x.journal);
  return `${head}
    <section class="card jr-plot-card"><div class="jr-plot-head"><h3>${plotTitle(by)}</h3>${byChoice(by)}</div>${plotSVG(c, journal, others, width, by)}${legend(c, others)}</section>
    <div class="jr-cols">
      <section class="card jr-compare"><h3>Compare runs</h3>${chooser(c, chars, chosen)}
        <table class="jr-miles"><caption>Play time to each milestone</caption>
        <thead><tr><th scope="col">Character</th><th scope="col">Lvl 50</th><th scope="col">Lvl 94</th><th scope="col">Lvl 100</th>
        <th scope="col">Elite</th><th scope="col">Ultimate</th><th scope="col">Shrines / h</th></tr></thead>
        <tbody>${milestoneRows([c, ...others])}</tbody></table></section>
      <section class="card jr-list"><h3>Events</h3>${eventList(journal)}</section>
    </div>`;
}

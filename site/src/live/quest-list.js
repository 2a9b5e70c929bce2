// The character's quests as Live Play read them (`quests.js`): the current
// ones with their step, the act's not started and completed.
import { $, esc } from '../shell/shared.js';
import { GROUP_NAMES } from '../tracker/catalogue.js';
import { LP, watchLive } from './live-state.js';
import { currentAct, liveSection } from './panels.js';

// The journal entries the user opened.
const openQuests = {};

function questStatus(p) {
  if (p.tasks.some((t) => t.state === 2)) return 'active';
  if (p.tasks.some((t) => t.state === 3)) return 'done';
  return 'new';
}

function questPills(d) {
  const pills = [];
  if (d.main) pills.push('<span class="pill main">Main</span>');
  else if (d.bounty) pills.push('<span class="pill bounty">Bounty</span>');
  if (d.r.skill) pills.push('<span class="pill reward">+Skill</span>');
  if (d.r.attr) pills.push('<span class="pill reward">+Attribute</span>');
  return pills.join('');
}

function drawQuests() {
  const el = $('#lpQuests');
  if (!LP.quests || !LP.progress) {
    const err = LP.questErr || LP.defsErr;
    el.innerHTML = err ? `<h3>Quests</h3><p class="lp-error">Couldn't read this character's quests (${esc(err)}).</p>` : '';
    return;
  }
  const area = LP.md && LP.md.areas[LP.set.area];
  const places = area ? [area.name, LP.md.maps[area.map].name].map((s) => s.toLowerCase()) : [];
  const here = (d) => !!d.cat && places.includes(d.cat.toLowerCase());
  const act = currentAct();
  const lists = { active: [], done: [], new: [] };
  let doneAll = 0;
  for (const p of LP.progress.quests) {
    const d = LP.quests[p.uid >>> 0];
    if (!d) continue;
    const st = questStatus(p);
    if (st === 'done') doneAll++;
    if (d.bounty && st !== 'active') continue;
    lists[st].push({ d, p });
  }
  const order = (a, b) => here(b.d) - here(a.d) || b.d.main - a.d.main || a.d.n.localeCompare(b.d.n);
  for (const l of Object.values(lists)) l.sort(order);

  const active = lists.active.map(({ d, p }) => {
    const step = p.tasks.find((t) => t.state === 2);
    const task = step && d.t.find((t) => t.uid === (step.uid >>> 0));
    const open = !!openQuests[d.uid];
    let body = '';
    if (task) {
      if (task.n && !/^container\b/i.test(task.n)) body += `<div class="lq-step">${esc(task.n)}</div>`;
      if (task.o.length) body += `<ul class="lq-objs">${task.o.map((o) => `<li>${esc(o)}</li>`).join('')}</ul>`;
      if (open && task.d) body += `<p class="lq-journal">${esc(task.d)}</p>`;
    }
    const title = (open ? 'Hide' : 'Show') + ' the journal entry';
    return `<li class="lq" data-quest="${d.uid}" title="${title}"><div class="lq-head"><b>${esc(d.n)}</b>`
      + `${here(d) ? '<span class="pill here">In this area</span>' : ''}${questPills(d)}</div>`
      + `${d.cat ? `<div class="lq-area">${esc(d.cat)}</div>` : ''}${body}</li>`;
  }).join('');
  const actName = act ? GROUP_NAMES[act] : 'this act';
  const inAct = (l) => l.filter(({ d }) => !act || d.g === act);
  const simple = (l, mark) => {
    const rows = inAct(l).map(({ d }) => `<li><span class="lq-mark">${mark}</span>${esc(d.n)}${questPills(d)}</li>`).join('');
    return rows ? `<ul class="lq-simple">${rows}</ul>` : '<p class="fine">None.</p>';
  };
  el.innerHTML = '<h3>Quests</h3>'
    + liveSection('q-current', `Current quests <span class="count">${lists.active.length} active · ${doneAll} done</span>`, true,
      active ? `<ul class="lq-list">${active}</ul>` : '<p class="fine">No quests in progress. Talk to the people marked with a ! in game.</p>')
    + liveSection('q-new', `Not started · ${esc(actName)}`, false, simple(lists.new, '○'))
    + liveSection('q-done', `Completed · ${esc(actName)}`, false, simple(lists.done, '✓'));
}

export function init() {
  watchLive(['area', 'quests'], drawQuests);
  $('#lpQuests').addEventListener('click', (e) => {
    const q = e.target.closest('[data-quest]');
    if (!q) return;
    openQuests[q.dataset.quest] = !openQuests[q.dataset.quest];
    drawQuests();
  });
}

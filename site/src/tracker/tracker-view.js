// The tracker view: drawn from the state after every change, one region at
// a time: the character bar and card, the devotion summary, the tabs and
// filters, then the list, the shop and the map.
import { $ } from '../shell/shared.js';
import { CAP, DIFFS, countDiff, devo } from './catalogue.js';
import { get, subscribe, update } from '../state/store.js';
import { watch } from '../state/session.js';
import { cur } from '../state/characters.js';
import { charCardHTML, charOptions, lockedHTML } from './char-card.js';
import { renderList } from './shrine-list.js';
import { renderMap } from './shrine-map.js';
import { renderShop } from './shop.js';
import { renderExpansionNote } from './expansions.js';
import { chooseChar } from '../state/selection.js';

const barWidth = (n) => `${Math.min(n / CAP, 1) * 100}%`;

function renderDevotion(c) {
  const d = devo(c);
  $('#campVal').textContent = d.camp;
  $('#campBar').style.width = barWidth(d.camp);
  $('#crucVal').textContent = d.cruc;
  $('#crucBar').style.width = barWidth(d.cruc);
  $('#crucSub').innerHTML = d.fromSave ? 'Bought with tributes · from your save'
    : 'Bought with tributes · counted by hand under <button class="linkish" type="button" id="bonusJump">Crucible points</button>';
  $('#dpVal').innerHTML = `${d.total}<small> / ${CAP}</small>`;
  $('#dpBar').style.width = barWidth(d.total);
  $('#dpSub').textContent = d.total === CAP ? `At the cap: no character holds more than ${CAP}` : `Campaign + Crucible · ${CAP - d.total} to the cap of ${CAP}`;
  $('#bonusVal').textContent = c?.bonus || 0;
  const locked = !c || c.status === 'fallen';
  $('#bonusMinus').disabled = locked || !c.bonus;
  $('#bonusPlus').disabled = locked;
}

function renderTabs(c) {
  const s = get();
  $('#tabs').innerHTML = DIFFS.map((d) => {
    const [done, of] = countDiff(c, d.key, s.exp);
    const on = d.key === s.diff;
    return `<button type="button" role="tab" data-diff="${d.key}" aria-selected="${on}">${d.label}<span class="count">${done}/${of}</span></button>`;
  }).join('');
}

function renderCard(c) {
  const card = $('#charCard');
  card.className = 'card char-card' + (!c ? ' empty' : c.status === 'fallen' ? ' dead' : '');
  card.innerHTML = charCardHTML(c);
}

export function render() {
  const s = get();
  const c = cur();
  $('#charSel').innerHTML = charOptions(c);
  $('#editChar').disabled = !c;
  renderCard(c);
  $('#lockedNote').innerHTML = lockedHTML(c);
  renderDevotion(c);
  renderTabs(c);
  for (const id of ['hideDone', 'fightOnly', 'spoilers']) $('#' + id).checked = !!s[id];
  for (const box of document.querySelectorAll('[data-exp]')) box.checked = !!s.exp[box.dataset.exp];
  renderExpansionNote();
  $('#list').classList.toggle('readonly', !!c && (c.status === 'fallen' || !!c.link));
  renderList(c);
  renderShop(c);
  renderMap();
  $('#leftLink').hidden = !c;
  if (c) $('#leftLink').dataset.left = c.id;
}

function stepBonus(delta) {
  const c = cur();
  if (!c || c.status === 'fallen') return;
  update(() => {
    c.bonus = Math.max(0, (c.bonus || 0) + delta);
  });
}

export function init() {
  subscribe(render);
  // The names of held items, and what the gear data knows, change the counts.
  watch(['held', 'gear', 'route'], render);
  // Without a character the card tells what the saves are doing.
  watch(['sync'], () => {
    if (!cur()) renderCard(null);
  });
  document.addEventListener('click', (e) => {
    const tab = e.target.closest('#tabs [data-diff]');
    if (!tab) return;
    update((s) => {
      s.diff = tab.dataset.diff;
      const c = cur(s);
      if (c) c.diff = s.diff;
    });
  });
  for (const id of ['hideDone', 'fightOnly', 'spoilers']) {
    $('#' + id).addEventListener('change', (e) => update((s) => {
      s[id] = e.target.checked;
    }));
  }
  for (const box of document.querySelectorAll('[data-exp]')) {
    box.addEventListener('change', () => update((s) => {
      s.exp[box.dataset.exp] = box.checked;
    }));
  }
  $('#bonusPlus').addEventListener('click', () => stepBonus(1));
  // The Crucible card's sub-line points at the hand counter in the side panel.
  $('#crucSub').addEventListener('click', (e) => {
    if (!e.target.closest('#bonusJump')) return;
    $('#expCard').open = true;
    $('#bonusRow').scrollIntoView({ behavior: 'smooth', block: 'center' });
    $('#bonusPlus').focus({ preventScroll: true });
  });
  $('#bonusMinus').addEventListener('click', () => stepBonus(-1));
  // On a narrow screen "Still needed" stands above the shrine list, closed
  // until the toolbar's button opens it, so that the list still starts on the
  // first screen.
  if (matchMedia('(max-width: 640px)').matches) $('#shopCard').open = false;
  const shopShown = () => $('#shopToggle').setAttribute('aria-expanded', String($('#shopCard').open));
  $('#shopCard').addEventListener('toggle', shopShown);  // also when its own title folds it
  $('#shopToggle').addEventListener('click', () => {
    const card = $('#shopCard');
    card.open = !card.open;
    shopShown();
    if (card.open) card.scrollIntoView({ block: 'nearest' });
  });
  $('#charSel').addEventListener('change', (e) => update((s) => {
    chooseChar(s, s.chars.find((c) => c && c.id === e.target.value));
  }));
}

// Mastery chips: one outlined chip per mastery in the mastery's colour.
import { esc } from '../shell/shared.js';

const MCOL = {
  '01': '#b8402e', // Soldier
  '02': '#e0862a', // Demolitionist
  '03': '#9152c4', // Occultist
  '04': '#3f9a62', // Nightblade
  '05': '#3d7fd6', // Arcanist
  '06': '#7f8f2a', // Shaman
  '07': '#2bb3c0', // Inquisitor
  '08': '#7fc94e', // Necromancer
  '09': '#d4a92a', // Oathkeeper
  '10': '#a3282b', // Berserker
};

// The row of chips for a list of masteries ({ id, name, level }); large chips
// spell out "Level n" and share the row. Nothing for an empty list.
export function mastChips(list, large) {
  if (!Array.isArray(list) || !list.length) return '';
  const chips = list.map((m) => {
    const level = large ? `Level ${esc(m.level)}` : esc(m.level);
    return `<span class="chip" style="--mc:${MCOL[m.id] || '#8a8a8a'}"><b>${esc(m.name)}</b><span>${level}</span></span>`;
  });
  return `<div class="chips${large ? ' large' : ''}">${chips.join('')}</div>`;
}

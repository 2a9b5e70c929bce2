// The live view's status line: who is followed, from where, and what to do
// when the game can't be read.
import { $, esc } from '../shell/shared.js';
import { LP } from './live-state.js';

function age(ms) {
  const s = Math.max(0, Math.round((Date.now() - ms) / 1000));
  return s < 90 ? s + 's' : Math.round(s / 60) + ' min';
}

// What the player can do when Linux refuses to let the companion read the
// game; '' for any other message.
function ptraceAdvice(msg) {
  const m = /ptrace_scope is (\d)/.exec(msg || '');
  if (!m) return '';
  if (m[1] === '1') {
    return 'Linux lets a program read only the games it started itself. To let Live Play read Grim Dawn until the next reboot, run '
      + '<code>sudo sysctl kernel.yama.ptrace_scope=0</code> in a terminal. Until then Live Play follows your explored map.';
  }
  return 'This system lets no program read the memory of another (kernel.yama.ptrace_scope is ' + esc(m[1])
    + '), so Live Play can\'t read Grim Dawn. It follows your explored map instead.';
}

// Notes that stay below whatever the status line says.
export function noteLines() {
  return LP.pinNote ? `<div class="lp-line">${esc(LP.pinNote)}</div>` : '';
}

export function fillLiveStatus() {
  const parts = [];
  let source;
  if (LP.source === 'live' && LP.live) {
    source = 'live from the game (' + esc(LP.region.slice(LP.region.lastIndexOf('/') + 1)) + ')';
  } else if (LP.source === 'fog') {
    source = 'from your explored map, saved ' + age(LP.dataTime) + ' ago';
    if (LP.gameMsg && LP.gameMsg !== 'Grim Dawn is not running') source += ' (live: ' + esc(LP.gameMsg) + ')';
  } else {
    source = 'waiting for the game or your explored map';
  }
  const who = LP.following ? `Following <b>${esc(LP.following.name)}</b> · ${esc(LP.following.diff)}` : 'Reading <b>the game</b>';
  parts.push(`<span class="dot${LP.live ? ' ok' : ''}"></span><span>${who} · ${source}`
    + `${LP.set.auto ? '' : ' · <b>pinned</b>'}</span>`);
  let html = `<div class="lp-line">${parts.join('')}</div>`;
  if (LP.fogErr) html += `<div class="lp-line lp-error">${esc(LP.fogErr)}</div>`;
  const advice = ptraceAdvice(LP.gameMsg);
  if (advice) html += `<div class="lp-line lp-advice">${advice}</div>`;
  $('#lpStatus').innerHTML = html + noteLines();
}

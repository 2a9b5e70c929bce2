// The live view's status line: who is followed, from where, and what to do
// when the game can't be read; a message while Live Play starts, and a
// failed start with its "Try again".
import { $, esc } from '../shell/shared.js';
import { LP, watchLive } from './live-state.js';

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
function noteLines() {
  return LP.pinNote ? `<div class="lp-line">${esc(LP.pinNote)}</div>` : '';
}

function followLine() {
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
  return html + noteLines();
}

function startFailure() {
  const s = Math.max(0, Math.ceil((LP.retryAt - Date.now()) / 1000));
  return `<div class="lp-line lp-error">${esc("Live Play couldn't start: " + LP.startErr)}</div>`
    + `<div class="lp-line"><span>Trying again in ${s} s.</span>`
    + '<button class="btn small" type="button" data-retry>Try again</button></div>';
}

function drawStatus() {
  const l = LP.line;
  $('#lpStatus').innerHTML = l.failed ? startFailure()
    : l.follow ? followLine() : `<div class="lp-line">${esc(l.text)}</div>` + noteLines();
}

// handlers: retry() starts again at once after a failed start.
export function init({ retry }) {
  watchLive(['status'], drawStatus);
  $('#lpStatus').addEventListener('click', (e) => {
    if (e.target.closest('[data-retry]')) retry();
  });
}

// The companion stopping while the page is open: the page says so and how to
// start it again, stays in companion mode (its state stays as synced as it
// was), and asks every few seconds until the companion answers; then it reads
// the companion's information again and starts the saves and the gear data over.
import { APP, appFetch, whenUnreachable } from '../shell/link.js';
import { Sync } from '../sync/sync.js';
import { Game } from '../gear/game.js';
import { set, setGame, setSync, takeApp } from '../state/session.js';
import { appFlush } from '../state/store.js';
import { AppMode } from './mode.js';

const RETRY_MS = 3000;
const WHERE_TO_START = { windows: 'the Start Menu', linux: 'your applications menu' };

let retry = 0;  // the timer asking for the companion while it is away

function awayText() {
  const where = WHERE_TO_START[APP.os] || WHERE_TO_START.windows;
  return `Cairnkeeper isn't running. Start it again from ${where}: this page picks up by itself once it answers.`;
}

// Also when a request fails while away (the player pressed Sync meanwhile):
// what it started stops again before it can say "Failed to fetch".
function companionLost() {
  // The live window has its own status; it never runs the saves.
  if (!APP || document.documentElement.classList.contains('livewin')) return;
  document.documentElement.classList.add('app-away');
  set({ away: true });
  Sync.stop(true);
  Game.drop();
  setSync('off', awayText(), 'warn');
  setGame("Cairnkeeper isn't running: gear names wait until it's back.", 'warn');
  if (!retry) retry = setInterval(askAgain, RETRY_MS);
}

async function askAgain() {
  let info;
  try {
    const r = await appFetch('/api/info');
    if (!r.ok) return;
    info = await r.json();
  } catch {
    return;
  }
  if (!retry) return;
  clearInterval(retry);
  retry = 0;
  document.documentElement.classList.remove('app-away');
  set({ away: false });
  takeApp(info);
  appFlush(false);  // a change the companion missed while away
  AppMode.startSaves();
  AppMode.startGear();
}

export function init() {
  whenUnreachable(companionLost);
}

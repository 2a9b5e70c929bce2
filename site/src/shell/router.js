// Hash routes: "#fallen" the Hall of the Fallen, "#live" the live view,
// "#journey/<id>" a character's journey, "#left/<id>" the shrines it has
// left on the map, "#all" every character at once, anything else the
// tracker view. The route goes to the session; the views watch it and draw.
import { $ } from './shared.js';
import { set } from '../state/session.js';
import { journeyId } from '../journey/journey-view.js';
import { leftId } from '../left/left.js';
import { ALL_ROUTE } from '../all/all.js';

const TITLES = {
  tracker: 'Cairnkeeper · Grim Dawn character and shrine tracker',
  fallen: 'Hall of the Fallen · Cairnkeeper',
  live: 'Live Play · Cairnkeeper',
  journey: 'Journey · Cairnkeeper',
  left: 'Shrines left · Cairnkeeper',
  all: 'All characters · Cairnkeeper',
};

let handlers = null;  // { startLive }, set by init

export function route() {
  const fallen = location.hash === '#fallen';
  const live = location.hash === '#live';
  const journey = !!journeyId(location.hash);
  const left = !!leftId(location.hash);
  const all = location.hash === ALL_ROUTE;
  $('#liveView').hidden = !live;
  $('#journeyView').hidden = !journey;
  $('#leftView').hidden = !left;
  $('#allView').hidden = !all;
  if (live) {
    for (const id of ['#trackerView', '#fallenView', '#charbar', '#hallLink', '#backLink']) $(id).hidden = true;
    document.title = TITLES.live;
    set({ route: 'live' });
    setTimeout(() => handlers.startLive());
    return;
  }
  const away = fallen || journey || left || all;
  $('#trackerView').hidden = away;
  $('#fallenView').hidden = !fallen;
  $('#charbar').hidden = away;
  $('#hallLink').hidden = away;
  $('#backLink').hidden = !away;
  const name = fallen ? 'fallen' : journey ? 'journey' : left ? 'left' : all ? 'all' : 'tracker';
  document.title = TITLES[name];
  scrollTo(0, 0);
  set({ route: name });
}

export function init(bound) {
  handlers = bound;
  addEventListener('hashchange', route);
  // Live Play in a window of its own (reused by name); where the browser
  // refuses a window, this one switches to the live route.
  $('#liveBtn').addEventListener('click', () => {
    const w = open(location.pathname + location.search + '#live', 'cklive', 'popup=yes,width=1280,height=960');
    if (w) w.focus();
    else location.hash = '#live';
  });
}

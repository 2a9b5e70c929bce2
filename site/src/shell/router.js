// Hash routes: "#fallen" the Hall of the Fallen, "#live" the live view,
// "#journey/<id>" a character's journey, anything else the tracker view.
// The route goes to the session; the views watch it and draw.
import { $ } from './shared.js';
import { set } from '../state/session.js';
import { journeyId } from '../journey/journey-view.js';

const TITLES = {
  tracker: 'Cairnkeeper · Grim Dawn character and shrine tracker',
  fallen: 'Hall of the Fallen · Cairnkeeper',
  live: 'Live Play · Cairnkeeper',
  journey: 'Journey · Cairnkeeper',
};

let handlers = null;  // { startLive }, set by init

export function route() {
  const fallen = location.hash === '#fallen';
  const live = location.hash === '#live';
  const journey = !!journeyId(location.hash);
  $('#liveView').hidden = !live;
  $('#journeyView').hidden = !journey;
  if (live) {
    for (const id of ['#trackerView', '#fallenView', '#charbar', '#hallLink', '#backLink']) $(id).hidden = true;
    document.title = TITLES.live;
    set({ route: 'live' });
    setTimeout(() => handlers.startLive());
    return;
  }
  $('#trackerView').hidden = fallen || journey;
  $('#fallenView').hidden = !fallen;
  $('#charbar').hidden = fallen || journey;
  $('#hallLink').hidden = fallen || journey;
  $('#backLink').hidden = !fallen && !journey;
  document.title = fallen ? TITLES.fallen : journey ? TITLES.journey : TITLES.tracker;
  scrollTo(0, 0);
  set({ route: fallen ? 'fallen' : journey ? 'journey' : 'tracker' });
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

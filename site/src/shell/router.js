// Hash routes: "#fallen" the Hall of the Fallen, "#live" the live view,
// anything else the tracker view.
import { $ } from './shared.js';
import { LivePlay } from '../live/play.js';
import { render } from '../tracker/view.js';

const TITLES = {
  tracker: 'Cairnkeeper · Grim Dawn character and shrine tracker',
  fallen: 'Hall of the Fallen · Cairnkeeper',
  live: 'Live Play · Cairnkeeper',
};

export function route() {
  const fallen = location.hash === '#fallen';
  const live = location.hash === '#live';
  $('#liveView').hidden = !live;
  if (live) {
    for (const id of ['#trackerView', '#fallenView', '#charbar', '#hallLink', '#backLink']) $(id).hidden = true;
    document.title = TITLES.live;
    setTimeout(() => LivePlay.start());
    return;
  }
  $('#trackerView').hidden = fallen;
  $('#fallenView').hidden = !fallen;
  $('#charbar').hidden = fallen;
  $('#hallLink').hidden = fallen;
  $('#backLink').hidden = !fallen;
  document.title = fallen ? TITLES.fallen : TITLES.tracker;
  scrollTo(0, 0);
  render();
}
addEventListener('hashchange', route);

// Live Play in a window of its own (reused by name); where the browser
// refuses a window, this one switches to the live route.
$('#liveBtn').addEventListener('click', () => {
  const w = open(location.pathname + location.search + '#live', 'cklive', 'popup=yes,width=1280,height=960');
  if (w) w.focus();
  else location.hash = '#live';
});

// Outside addresses: the web-font service, the map service's pages, the wiki
// and the project's web site. Only the paths the views add are fixed.
const MAP_BASE = 'https://www.grimtools.com';
export const ADDR = {
  fonts: 'https://fonts.googleapis.com/css2?family=Cinzel:wght@500;700&family=Alegreya+Sans:wght@400;500;700&display=swap',
  fontStyleHost: 'https://fonts.googleapis.com',
  fontFileHost: 'https://fonts.gstatic.com',
  mapBase: MAP_BASE,
  mapDomain: 'grimtools.com',
  worldMap: MAP_BASE + '/map/',
  checklist: MAP_BASE + '/checklist/shrines/normal',
  calc: MAP_BASE + '/calc/',
  wiki: 'https://grimdawn.fandom.com',
  download: 'https://cairnkeeper.app/',
};

// The web fonts: hints for both hosts, then the style sheet. Without them the
// fallback fonts stand in and nothing else changes.
export function loadFonts() {
  const add = (attrs) => document.head.appendChild(Object.assign(document.createElement('link'), attrs));
  add({ rel: 'preconnect', href: ADDR.fontStyleHost });
  add({ rel: 'preconnect', href: ADDR.fontFileHost, crossOrigin: '' });  // font files are fetched with CORS
  add({ rel: 'stylesheet', href: ADDR.fonts });
}

// Points every link marked data-addr at the address of that name.
export function applyAddresses() {
  for (const a of document.querySelectorAll('[data-addr]')) a.href = ADDR[a.dataset.addr];
}

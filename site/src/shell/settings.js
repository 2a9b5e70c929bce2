// Outside addresses: the map service's pages, the wiki and the project's
// download page (beside the tracker on the project's web site). Only the paths
// the views add are fixed.
const MAP_BASE = 'https://www.grimtools.com';
export const ADDR = {
  mapBase: MAP_BASE,
  mapDomain: 'grimtools.com',
  worldMap: MAP_BASE + '/map/',
  checklist: MAP_BASE + '/checklist/shrines/normal',
  calc: MAP_BASE + '/calc/',
  wiki: 'https://grimdawn.fandom.com',
  download: 'https://cairnkeeper.app/download.html',
};

// Points every link marked data-addr at the address of that name.
export function applyAddresses() {
  for (const a of document.querySelectorAll('[data-addr]')) a.href = ADDR[a.dataset.addr];
}

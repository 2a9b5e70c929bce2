// Stand-ins for the tracker view's name and chip helpers, which the Hall
// draws with, until the tracker view lands. Its own definitions come later in
// the script and replace these.

// A readable name for a game text tag: "tagEnemyZombieA01" gives "Zombie".
function prettyTag(tag) {
  if (!tag) return '';
  if (!/^tag/i.test(tag)) return tag;
  const s = tag
    .replace(/^tag(enemy|hero|boss|monster|nemesis)?/i, '')
    .replace(/[A-Z]?\d+[a-z]?$/, '')
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .trim();
  return s || tag;
}

// The English name the gear lookup stored for a tag, else a readable fallback.
function nameOf(c, tag) {
  return (c && c.names && c.names[tag]) || prettyTag(tag);
}

function mastChips(list, large) {
  if (!list || !list.length) return '';
  const chips = list.map((m) => `<span class="chip">${esc(m.name)} <small>${large ? 'Level ' : ''}${esc(m.level)}</small></span>`);
  return `<div class="chips${large ? ' large' : ''}">${chips.join('')}</div>`;
}

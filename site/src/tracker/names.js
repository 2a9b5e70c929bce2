// Readable names for the game's text tags (monsters in the statistics and
// the Hall). No DOM: node tests load it as is.

// A fallback name made from the tag itself: "tagEnemyZombieA01" reads "Zombie".
export function prettyTag(tag) {
  if (!tag) return '';
  if (!/^tag/i.test(tag)) return tag;
  const name = tag
    .replace(/^tag(?:enemy|hero|boss|monster|nemesis)?/i, '')
    .replace(/[A-Z]?\d+[a-z]?$/, '')
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .trim();
  return name || tag;
}

// The English name the gear lookup stored on the character, else the fallback.
export function nameOf(c, tag) {
  return c?.names?.[tag] || prettyTag(tag);
}

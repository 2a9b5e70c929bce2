// The section of one version in CHANGELOG.md (Keep a Changelog form), as the
// download page shows it: its date and its headings ("Added", "Fixed", ...),
// each with its list of changes. Pure: text in, text out.

// { date, groups: [{ heading, items: [text] }] } of `version`; an error when
// the changelog has no section for it or the section lists no change.
export function changesOf(text, version) {
  const lines = text.split(/\r?\n/);
  const start = lines.findIndex((l) => l.startsWith(`## [${version}]`));
  if (start < 0) throw new Error(`CHANGELOG.md has no section "## [${version}] - date"`);
  const date = (lines[start].match(/\] - (\d{4}-\d{2}-\d{2})\s*$/) || [])[1];
  if (!date) throw new Error(`CHANGELOG.md: the section of ${version} has no date ("## [${version}] - YYYY-MM-DD")`);
  const groups = [];
  for (const line of lines.slice(start + 1)) {
    if (line.startsWith('## ')) break;
    if (line.startsWith('### ')) groups.push({ heading: line.slice(4).trim(), items: [] });
    else if (/^\s*[-*] /.test(line) && groups.length) groups.at(-1).items.push(line.replace(/^\s*[-*] /, '').trim());
    else if (line.trim() && groups.at(-1)?.items.length) groups.at(-1).items[groups.at(-1).items.length - 1] += ' ' + line.trim();
  }
  const listed = groups.filter((g) => g.items.length);
  if (!listed.length) throw new Error(`CHANGELOG.md: the section of ${version} lists no change`);
  return { date, groups: listed };
}

const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

// One change as markup: `code` spans kept, everything else escaped.
export const changeHTML = (item) => esc(item).replace(/`([^`]+)`/g, '<code>$1</code>');

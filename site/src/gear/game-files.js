// Which of the install folder's files the gear data needs: the databases and
// the English text of the game and of each expansion and the Crucible.
const GAME_PART = /^(gdx|survivalmode)\d+$/i;

// The companion's files are read by ranges on demand; the browser's whole.
const handleFile = (h) => (h.rangeFile ? h.rangeFile() : h.getFile());

async function collectFrom(dir, prefix, out) {
  for await (const [name, h] of dir.entries()) {
    if (h.kind !== 'directory') continue;
    const lower = name.toLowerCase();
    if (lower === 'database' || lower === 'resources') {
      for await (const [file, fh] of h.entries()) {
        const f = file.toLowerCase();
        if (fh.kind === 'file' && (lower === 'database' ? f.endsWith('.arz') : f === 'text_en.arc')) {
          out.push({ path: prefix + name + '/' + file, file: await handleFile(fh) });
        }
      }
    } else if (GAME_PART.test(name)) {
      await collectFrom(h, prefix + name + '/', out);
    }
  }
  return out;
}

// The game's files under a folder handle; a folder above the install (one
// holding "Grim Dawn") is looked into one level down.
export async function collectGameFiles(dir) {
  const found = await collectFrom(dir, '', []);
  if (found.length) return found;
  for await (const [name, h] of dir.entries()) {
    if (h.kind === 'directory' && name.toLowerCase() === 'grim dawn') return collectFrom(h, name + '/', []);
  }
  return found;
}

// The folder upload's files that the gear data needs, with their relative paths.
export function keepGameUploads(files) {
  return [...files]
    .map((file) => ({ path: file.webkitRelativePath || file.name, file }))
    .filter((f) => /(^|\/)(database\/[^/]*\.arz|resources\/text_en\.arc)$/i.test(f.path));
}

// A scripted stand-in for the browser's folder picker: `showDirectoryPicker`
// hands out directory and file handles over files kept in the page's memory,
// which the test writes and removes through `window.fakeFolder`.
export function installFakeFolder(page) {
  return page.addInitScript(() => {
    const files = new Map();  // "main/_Ann/player.gdc" → { bytes, mtime }
    const folder = {
      files,
      picks: [],          // the options of each picker call
      refuse: null,       // an error name the picker fails with
      denied: false,      // reading fails as after a lost permission
      write(path, base64, mtime) {
        files.set(path, { bytes: Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0)), mtime });
      },
      clear() {
        files.clear();
      },
    };
    const deny = () => {
      if (folder.denied) throw new DOMException('The request is not allowed.', 'NotAllowedError');
    };
    const fileHandle = (path, name) => ({
      kind: 'file',
      name,
      async getFile() {
        deny();
        const f = files.get(path);
        if (!f) throw new DOMException('A requested file could not be found.', 'NotFoundError');
        return new File([f.bytes], name, { lastModified: f.mtime });
      },
    });
    const dirHandle = (path, name) => ({
      kind: 'directory',
      name,
      async *entries() {
        deny();
        const seen = new Set();
        for (const p of [...files.keys()].sort()) {
          if (path && !p.startsWith(path + '/')) continue;
          const [head, ...rest] = (path ? p.slice(path.length + 1) : p).split('/');
          if (seen.has(head)) continue;
          seen.add(head);
          const child = path ? path + '/' + head : head;
          yield [head, rest.length ? dirHandle(child, head) : fileHandle(child, head)];
        }
      },
      queryPermission: async () => (folder.denied ? 'prompt' : 'granted'),
      requestPermission: async () => 'granted',
    });
    window.fakeFolder = folder;
    window.showDirectoryPicker = async (opts) => {
      folder.picks.push(opts);
      if (folder.refuse) throw new DOMException('Picker refused.', folder.refuse);
      return dirHandle('', 'save');
    };
  });
}

// Puts a file into the page's fake folder.
export function putFile(page, path, bytes, mtime) {
  return page.evaluate(([p, b, t]) => window.fakeFolder.write(p, b, t), [path, Buffer.from(bytes).toString('base64'), mtime]);
}

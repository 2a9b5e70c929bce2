// The project's web site for the wine test: a static server over DIR on
// loopback. Before serving it puts a newer release there, signed with a key
// of its own: DIR/download/Cairnkeeper.exe (the given program restamped as
// 1.4.4) and its manifest, held back in DIR/offer/version.json until the test
// moves it into download/. Prints the base address and the public key.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { manifest, restamp, testKey } from '../companion/release-fixture.mjs';

const [exe, dir] = process.argv.slice(2);
const { key, publicHex } = testKey();
const newer = restamp(fs.readFileSync(exe), '1.4.4');
fs.mkdirSync(path.join(dir, 'download'), { recursive: true });
fs.mkdirSync(path.join(dir, 'offer'), { recursive: true });
fs.writeFileSync(path.join(dir, 'download/Cairnkeeper.exe'), newer);
fs.writeFileSync(path.join(dir, 'offer/version.json'), JSON.stringify(manifest(key, newer, 'Cairnkeeper.exe', '1.4.4')));

const server = http.createServer((req, res) => {
  const rel = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
  const file = path.join(dir, rel);
  if (rel.startsWith('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Length': fs.statSync(file).size });
  fs.createReadStream(file).pipe(res);
});
server.listen(0, '127.0.0.1', () => console.log(`http://127.0.0.1:${server.address().port}/ ${publicHex}`));

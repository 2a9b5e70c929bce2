#!/usr/bin/env node
// Signs a release for the companion's self-update and page refresh. The
// private key (PEM, an ECDSA P-256 key) is kept outside the repository.
//
//   node tools/sign-release.mjs KEY.pem FILE VERSION   prints the program's manifest
//   node tools/sign-release.mjs --site KEY.pem DIR VERSION
//                                                      prints the page's site.json for
//                                                      DIR/index.html and DIR/assets/
//   node tools/sign-release.mjs --public KEY.pem       prints the public key
//                                                      as the companion holds it
//   node tools/sign-release.mjs --release KEY.pem SITE VERSION
//                                                      signs a release's site folder
//                                                      (tools/build-release.sh): the
//                                                      programs' manifests and site.json,
//                                                      SHA256SUMS.sig, the public key as PEM;
//                                                      with the key changes of
//                                                      tools/release-key-changes.json
//   node tools/sign-release.mjs --key-change OLD.pem NEW.pem
//                                                      prints the statement that hands the
//                                                      old key over to the new one
//                                                      (docs/RELEASING.md)
//
// Make a key once with: openssl ecparam -name prime256v1 -genkey -noout -out KEY.pem
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The bytes the release key signs; the companion builds the same text.
export const signedText = (version, file, sha256) =>
  `cairnkeeper-release\n${version}\n${file}\n${sha256.toLowerCase()}\n`;

// The public key as an uncompressed point in hexadecimal.
export function publicKeyHex(key) {
  const der = crypto.createPublicKey(key).export({ type: 'spki', format: 'der' });
  return der.subarray(der.length - 65).toString('hex');
}

// The manifest for `bytes` published under the name `file`.
export function manifest(key, bytes, file, version) {
  const sha256 = crypto.createHash('sha256').update(bytes).digest('hex');
  const sig = crypto.sign('sha256', Buffer.from(signedText(version, file, sha256)), { key, dsaEncoding: 'ieee-p1363' });
  return { version, file, sha256, sig: sig.toString('hex') };
}

// The bytes the release key signs for the page; the companion builds the same text.
export const siteSignedText = (version, files) =>
  `cairnkeeper-site\n${version}\n${files.map((f) => `${f.name} ${f.sha256.toLowerCase()}\n`).join('')}`;

// The page's manifest: `files` maps each name ("index.html", "assets/...") to its bytes.
export function siteManifest(key, files, version) {
  const list = Object.entries(files).map(([name, bytes]) => ({ name, sha256: crypto.createHash('sha256').update(bytes).digest('hex') }));
  const sig = crypto.sign('sha256', Buffer.from(siteSignedText(version, list)), { key, dsaEncoding: 'ieee-p1363' });
  return { version, files: list, sig: sig.toString('hex') };
}

// index.html and everything under assets/ in `dir`, by name.
export function siteFiles(dir) {
  const files = { 'index.html': fs.readFileSync(path.join(dir, 'index.html')) };
  for (const f of fs.readdirSync(path.join(dir, 'assets'), { recursive: true }).sort()) {
    const file = path.join(dir, 'assets', f);
    if (fs.statSync(file).isFile()) files[`assets/${f.split(path.sep).join('/')}`] = fs.readFileSync(file);
  }
  return files;
}

// A key change: the old key hands over to the new one, signed by the old;
// the companion builds the same text (platform/release_key_change).
export const keyChangeText = (from, to) => `cairnkeeper-key-change\n${from}\n${to}\n`;
export function keyChange(oldKey, newKey) {
  const from = publicKeyHex(oldKey), to = publicKeyHex(newKey);
  const sig = crypto.sign('sha256', Buffer.from(keyChangeText(from, to)), { key: oldKey, dsaEncoding: 'ieee-p1363' });
  return { from, to, sig: sig.toString('hex') };
}

// The key changes every release carries once the key has been replaced.
export const KEY_CHANGES = path.join(path.dirname(fileURLToPath(import.meta.url)), 'release-key-changes.json');
export const readKeyChanges = (file = KEY_CHANGES) => (fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')).keyChanges : []);

// Everything a release's site folder needs signed, written into it:
// download/version.json and version-linux.json (the programs' manifests),
// site.json (the page's), download/SHA256SUMS.sig (a DER signature of
// SHA256SUMS, as openssl checks it) and download/cairnkeeper-release.pem.
export const PROGRAM_MANIFESTS = { 'Cairnkeeper.exe': 'version.json', cairnkeeper: 'version-linux.json' };
export function signRelease(key, site, version, keyChanges = readKeyChanges()) {
  const dl = path.join(site, 'download');
  const json = (v) => JSON.stringify(keyChanges.length ? { ...v, keyChanges } : v, null, 2) + '\n';
  for (const [file, name] of Object.entries(PROGRAM_MANIFESTS))
    fs.writeFileSync(path.join(dl, name), json(manifest(key, fs.readFileSync(path.join(dl, file)), file, version)));
  fs.writeFileSync(path.join(site, 'site.json'), json(siteManifest(key, siteFiles(site), version)));
  fs.writeFileSync(path.join(dl, 'SHA256SUMS.sig'), crypto.sign('sha256', fs.readFileSync(path.join(dl, 'SHA256SUMS')), key));
  fs.writeFileSync(path.join(dl, 'cairnkeeper-release.pem'), crypto.createPublicKey(key).export({ type: 'spki', format: 'pem' }));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const readKey = (f) => crypto.createPrivateKey(fs.readFileSync(f));
  if (args[0] === '--public' && args.length === 2) {
    console.log(publicKeyHex(readKey(args[1])));
  } else if (args[0] === '--key-change' && args.length === 3) {
    console.log(JSON.stringify(keyChange(readKey(args[1]), readKey(args[2])), null, 2));
  } else if (args[0] === '--release' && args.length === 4) {
    const [, keyFile, site, version] = args;
    signRelease(readKey(keyFile), site, version);
  } else if (args[0] === '--site' && args.length === 4) {
    const [, keyFile, dir, version] = args;
    console.log(JSON.stringify(siteManifest(readKey(keyFile), siteFiles(dir), version), null, 2));
  } else if (args.length === 3) {
    const [keyFile, file, version] = args;
    console.log(JSON.stringify(manifest(readKey(keyFile), fs.readFileSync(file), path.basename(file), version), null, 2));
  } else {
    console.error('usage: sign-release.mjs KEY.pem FILE VERSION | --site KEY.pem DIR VERSION | --release KEY.pem SITE VERSION | --key-change OLD.pem NEW.pem | --public KEY.pem');
    process.exit(2);
  }
}

#!/usr/bin/env node
// Checks every signature and digest of a signed release's site folder
// against the public half of the release key: the programs' manifests, the
// page's site.json (each file it lists, and nothing left out), SHA256SUMS
// and its signature, and the public key published beside them.
// Usage: node tools/verify-release.mjs SITE KEY.pem   (KEY.pem: the public key, or the private one)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { keyChangeText, PROGRAM_MANIFESTS, publicKeyHex, siteFiles, siteSignedText, signedText } from './sign-release.mjs';

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const p1363 = (text, sig, key) => /^[0-9a-f]{128}$/i.test(sig || '') &&
  crypto.verify('sha256', Buffer.from(text), { key, dsaEncoding: 'ieee-p1363' }, Buffer.from(sig, 'hex'));

// Key changes a manifest carries: each signed by the key it starts from, the
// last one ending at the release key.
function checkKeyChanges(name, changes, keyHex, check) {
  for (const c of changes) {
    const from = crypto.createPublicKey({ key: { kty: 'EC', crv: 'P-256', x: b64(c.from, 1), y: b64(c.from, 33) }, format: 'jwk' });
    check(p1363(keyChangeText(c.from, c.to), c.sig, from), `${name}: key change ${c.from.slice(0, 12)}… -> ${c.to.slice(0, 12)}… is signed`, 'bad signature');
  }
  check(changes.at(-1).to === keyHex, `${name}: the key changes end at the release key`, 'they end elsewhere');
}
const b64 = (hex, at) => Buffer.from(hex, 'hex').subarray(at, at + 32).toString('base64url');

// { good: [what checked out], bad: [what didn't, and why] }
export function verifyRelease(site, keyPem) {
  const key = crypto.createPublicKey(keyPem);
  const keyHex = publicKeyHex(keyPem);
  const good = [], bad = [];
  const check = (ok, what, why) => (ok ? good : bad).push(ok ? what : `${what}: ${why}`);
  const dl = path.join(site, 'download');
  const read = (f) => fs.readFileSync(path.join(site, f));
  const readJson = (f) => {
    try {
      return JSON.parse(read(f));
    } catch (e) {
      bad.push(`${f}: ${e.message}`);
      return null;
    }
  };

  const published = crypto.createPublicKey(read('download/cairnkeeper-release.pem'));
  check(published.export({ type: 'spki', format: 'der' }).equals(key.export({ type: 'spki', format: 'der' })),
    'download/cairnkeeper-release.pem is the release key', 'another key');

  const site_ = readJson('site.json');
  const versions = new Set();
  for (const [file, name] of Object.entries(PROGRAM_MANIFESTS)) {
    const m = readJson(`download/${name}`);
    if (!m) continue;
    versions.add(m.version);
    check(m.file === file, `download/${name} names ${file}`, `names ${m.file}`);
    check(m.sha256 === sha256(read(`download/${file}`)), `download/${file} matches download/${name}`, 'another SHA-256');
    check(p1363(signedText(m.version, m.file, m.sha256), m.sig, key), `download/${name} is signed`, 'bad signature');
    if (m.keyChanges?.length) checkKeyChanges(`download/${name}`, m.keyChanges, keyHex, check);
  }
  if (site_) {
    versions.add(site_.version);
    check(p1363(siteSignedText(site_.version, site_.files || []), site_.sig, key), 'site.json is signed', 'bad signature');
    if (site_.keyChanges?.length) checkKeyChanges('site.json', site_.keyChanges, keyHex, check);
    const files = siteFiles(site);
    const listed = new Map((site_.files || []).map((f) => [f.name, f.sha256]));
    for (const [name, bytes] of Object.entries(files))
      check(listed.get(name) === sha256(bytes), `${name} matches site.json`, listed.has(name) ? 'another SHA-256' : 'not listed');
    for (const name of listed.keys()) if (!(name in files)) bad.push(`${name}: listed in site.json, missing`);
  }
  check(versions.size === 1, `one version: ${[...versions].join(', ')}`, 'the manifests disagree');

  const sums = read('download/SHA256SUMS');
  check(crypto.verify('sha256', sums, key, read('download/SHA256SUMS.sig')), 'download/SHA256SUMS.sig signs SHA256SUMS', 'bad signature');
  for (const line of sums.toString().split('\n').filter(Boolean)) {
    const [, sum, file] = line.match(/^([0-9a-f]{64}) [ *](.+)$/) || [];
    if (!file || !fs.existsSync(path.join(dl, file))) bad.push(`SHA256SUMS: "${line}" names no download`);
    else check(sha256(fs.readFileSync(path.join(dl, file))) === sum, `download/${file} matches SHA256SUMS`, 'another SHA-256');
  }
  return { good, bad };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [site, keyFile] = process.argv.slice(2);
  if (!site || !keyFile) {
    console.error('usage: verify-release.mjs SITE KEY.pem');
    process.exit(2);
  }
  const { good, bad } = verifyRelease(site, fs.readFileSync(keyFile));
  for (const g of good) console.log(`good  ${g}`);
  for (const b of bad) console.log(`BAD   ${b}`);
  process.exit(bad.length ? 1 : 0);
}

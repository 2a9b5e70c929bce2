// A release's site folder made quickly, as tools/build-release.sh lays it
// out: the built page (build/site) and two small stand-in programs, with the
// download page built over them, signed when given a key.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { root } from '../companion/harness.mjs';
import { buildDownloadPage, versionOf } from '../../tools/download-page/build.mjs';
import { signRelease } from '../../tools/sign-release.mjs';

export const siteOut = process.env.CK_SITE_OUT || path.join(root, 'build/site');
export const version = versionOf(root);

// Stand-ins of the programs: the right magic, then fixed bytes.
export const PROGRAM_BYTES = {
  'Cairnkeeper.exe': Buffer.concat([Buffer.from('MZ'), Buffer.alloc(3000, 7)]),
  cairnkeeper: Buffer.concat([Buffer.from('\x7fELF'), Buffer.alloc(5000, 9)]),
};

export const tempDir = (prefix) => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

// The site folder under `dir`, signed with `key` (a KeyObject) when one is given.
export async function fakeRelease(dir, key) {
  fs.mkdirSync(path.join(dir, 'download'), { recursive: true });
  fs.copyFileSync(path.join(siteOut, 'index.html'), path.join(dir, 'index.html'));
  fs.cpSync(path.join(siteOut, 'assets'), path.join(dir, 'assets'), { recursive: true });
  for (const [name, bytes] of Object.entries(PROGRAM_BYTES)) fs.writeFileSync(path.join(dir, 'download', name), bytes);
  await buildDownloadPage(root, dir);
  if (key) signRelease(key, dir, version);
  return dir;
}

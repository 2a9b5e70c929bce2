// Releases for the update and page tests: a signing key of the test's own, the
// running build restamped as another version, and signed manifests.
import crypto from 'node:crypto';
import { manifest, publicKeyHex, siteManifest } from '../../tools/sign-release.mjs';

export { manifest, siteManifest };

export function testKey() {
  const { privateKey } = crypto.generateKeyPairSync('ec', { namedCurve: 'prime256v1' });
  return { key: privateKey, publicHex: publicKeyHex(privateKey) };
}

// The program with its version text replaced (same length), standing in for
// another release of it: it compares and logs the new version. Where the
// compiler copied the short text into the code (the "version" of /api/info)
// the original stays, so tests tell the new copy by its log and `updatedFrom`.
export function restamp(program, version, from = '1.4.3') {
  const was = Buffer.from(from + '\0');
  const now = Buffer.from(version + '\0');
  if (was.length !== now.length) throw new Error('versions must have the same length');
  const out = Buffer.from(program);
  let n = 0;
  for (let i = out.indexOf(was); i >= 0; i = out.indexOf(was, i + 1), n++) now.copy(out, i);
  if (!n) throw new Error(`no version text ${from} in the program`);
  return out;
}

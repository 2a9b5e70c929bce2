// A benchmark that starts the companion runs in a network namespace of its
// own, so that the fixed port never collides: `isolate` runs the calling
// script again under tests/isolated.sh and exits with its status; the binary
// named on the command line goes in CK_BIN, which the companion harness
// reads as it loads. In the run inside, it returns at once.
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export function isolate(scriptUrl, args) {
  if (process.env.CK_BENCH_ISOLATED) return;
  const given = args.find((a) => !a.startsWith('--'));
  const r = spawnSync(path.join(root, 'tests/isolated.sh'), [process.execPath, fileURLToPath(scriptUrl), ...args], {
    stdio: 'inherit',
    env: { ...process.env, CK_BENCH_ISOLATED: '1', ...(given ? { CK_BIN: path.resolve(given) } : {}) },
  });
  process.exit(r.status ?? 1);
}

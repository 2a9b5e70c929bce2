// The fake game process (ck_fake_game) for tests against the real companion:
// it runs in a folder named like the game's and answers each command with
// one line. Companions are pointed at this one process (CK_GAME_PID), since
// other tests may run fake games at the same time.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { root } from './harness.mjs';

const fakeGame = process.env.CK_FAKE_GAME || path.join(root, 'build/tests/ck_fake_game');

export async function startFakeGame() {
  const dir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ck-game-')), 'Grim Dawn');
  fs.mkdirSync(dir);
  const proc = spawn(fakeGame, [dir], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const lines = readline.createInterface({ input: proc.stdout })[Symbol.asyncIterator]();
  const next = async () => (await lines.next()).value;
  assert.equal(await next(), `ready ${proc.pid}`);
  return {
    pid: proc.pid,
    dir,
    // A state (menu, nochar, loading, playing, unreadable) or "at REGION X Y Z".
    async set(state) {
      proc.stdin.write(`${state}\n`);
      assert.equal(await next(), `ok ${state}`);
    },
    async exit() {
      proc.stdin.end('exit\n');
      await exited;
    },
    stop() {
      if (proc.exitCode === null) proc.kill('SIGKILL');
      fs.rmSync(path.dirname(dir), { recursive: true, force: true });
    },
  };
}

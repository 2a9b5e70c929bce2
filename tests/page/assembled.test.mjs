// The page as the build assembles it: its two scripts share one global scope
// in the browser, so a top-level name declared by two source files stops the
// whole script there. Parsing them as one script finds that before a browser does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

test('the assembled scripts parse, and no top-level name is declared twice', () => {
  const html = fs.readFileSync(path.join(process.env.CK_SITE_OUT, 'index.html'), 'utf8');
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  assert.equal(scripts.length, 2);
  assert.doesNotThrow(() => new vm.Script(scripts.join('\n;\n'), { filename: 'index.html' }));
  // Two top-level functions of one name parse, the second silently replacing the first.
  const names = [...scripts.join('\n').matchAll(/^(?:async\s+)?function\*?\s+([\w$]+)/gm)].map((m) => m[1]);
  assert.deepEqual(names.filter((n, i) => names.indexOf(n) !== i), []);
});

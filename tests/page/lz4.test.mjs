import test from 'node:test';
import assert from 'node:assert/strict';
import { GDDB } from '../../site/src/readers/db.js';
import { lz4Compress } from '../encoders/lz4.mjs';

const bytes = (...parts) => Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : [p])));
const text = (u8) => String.fromCharCode(...u8);

test('lz4 decodes valid blocks', () => {
  const cases = [
    ['literals only, the last sequence has no match', bytes(0x50, 'hello'), 5, 'hello'],
    ['offset 1 repeats the last byte for the whole match', bytes(0x15, 'a', 1, 0), 10, 'a'.repeat(10)],
    ['an overlapping match of offset 2', bytes(0x22, 'ab', 2, 0), 8, 'abababab'],
    ['literal length 15 takes an extension byte, here 0', bytes(0xf0, 0, 'abcdefghijklmno'), 15, 'abcdefghijklmno'],
    ['literal extension 255 goes on into the next byte', bytes(0xf0, 255, 1, 'x'.repeat(271)), 271, 'x'.repeat(271)],
    ['match length extension', bytes(0x1f, 'z', 1, 0, 255, 3), 1 + 15 + 258 + 4, 'z'.repeat(278)],
    ['a match then trailing literals', bytes(0x21, 'ab', 2, 0, 0x20, 'cd'), 9, 'abababacd'],
    ['an empty block', bytes(), 0, ''],
    ['a lone empty token', bytes(0x00), 0, ''],
  ];
  for (const [name, src, size, want] of cases) assert.equal(text(GDDB.lz4(src, size)), want, name);
});

test('lz4 refuses broken blocks with its four texts', () => {
  const cases = [
    ['offset 0', bytes(0x10, 'a', 0, 0), 10, 'lz4: bad offset'],
    ['offset before the start', bytes(0x10, 'a', 2, 0), 10, 'lz4: bad offset'],
    ['input ends inside the offset', bytes(0x10, 'a', 1), 10, 'lz4: bad offset'],
    ['fewer bytes than asked', bytes(0x20, 'ab'), 3, 'lz4: size mismatch'],
    ['input ends inside the match length extension', bytes(0x1f, 'a', 1, 0, 255), 400, 'lz4: size mismatch'],
    ['a size no input of this length can give', bytes(0x00), 2 ** 31 - 1, 'lz4: size mismatch'],
    ['a negative size', bytes(0x00), -1, 'lz4: size mismatch'],
    ['literals past the output', bytes(0x30, 'abc'), 2, 'lz4: literal overrun'],
    ['literals past the input', bytes(0x30, 'a'), 3, 'lz4: literal overrun'],
    ['input ends inside the literal length extension', bytes(0xf0, 255), 400, 'lz4: literal overrun'],
    ['a match past the output', bytes(0x15, 'a', 1, 0), 5, 'lz4: match overrun'],
  ];
  for (const [name, src, size, msg] of cases) assert.throws(() => GDDB.lz4(src, size), { message: msg }, name);
});

test('lz4 round-trips the test compressor and never misbehaves on garbage', () => {
  let seed = 12345;
  const rand = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 8) & 255;
  const runs = Uint8Array.from({ length: 70000 }, (_, i) => (i % 9000 < 300 ? rand() : i % 7));
  for (const src of [runs, Uint8Array.from({ length: 3000 }, rand), new Uint8Array(100000)]) {
    assert.ok(Buffer.from(GDDB.lz4(lz4Compress(src), src.length)).equals(src));
  }
  for (let i = 0; i < 3000; i++) {
    const src = Uint8Array.from({ length: 1 + (rand() % 40) }, rand);
    const size = rand() * 4;
    let out;
    try {
      out = GDDB.lz4(src, size);
    } catch (e) {
      assert.match(e.message, /^lz4: (literal overrun|bad offset|match overrun|size mismatch)$/);
      continue;
    }
    // Whatever the input, a result is exactly the size asked for.
    assert.ok(out instanceof Uint8Array);
    assert.equal(out.length, size);
  }
});

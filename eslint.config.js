// ESLint over the page's modules, the tests and the benchmarks, all ES modules:
// a page file takes other page files' names only by importing them.
import js from '@eslint/js';
import globals from 'globals';

const rules = {
  ...js.configs.recommended.rules,
  'no-unused-vars': ['error', { vars: 'all', args: 'after-used', caughtErrors: 'none' }],
  // `catch {}  // why` is how a failure that changes nothing is let go.
  'no-empty': ['error', { allowEmptyCatch: true }],
};

export default [
  {
    // No `/* global */` comment may stand in for an import.
    files: ['site/src/**/*.js'],
    linterOptions: { noInlineConfig: true },
  },
  {
    // The readers load without a DOM (the Node tests import them).
    files: ['site/src/readers/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { TextDecoder: 'readonly', TextEncoder: 'readonly', console: 'readonly', globalThis: 'readonly' },
    },
    rules,
  },
  {
    files: ['site/src/**/*.js'],
    ignores: ['site/src/readers/*.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
    rules,
  },
  {
    files: ['tests/**/*.mjs', 'bench/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
    rules,
  },
  {
    // Browser tests hand functions to the page, which reach the page through
    // its one handle `ck` and the document.
    files: ['tests/e2e/*.mjs', 'bench/perf-figures.mjs', 'bench/left-map.mjs', 'bench/state-writes.mjs', 'bench/page-open.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser, ck: 'readonly' } },
  },
];

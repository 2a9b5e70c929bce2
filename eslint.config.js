// ESLint over the page's scripts, linted one source file at a time: each file
// names the globals it takes from other page files in a `/* global */` comment
// and the top-level names it gives them in `/* exported */`, so an unknown or
// unused name is a finding. Tests and benchmarks are linted as ES modules.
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
    // The readers script loads without a DOM (tests/page/load-readers.mjs).
    files: ['site/src/readers/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { TextDecoder: 'readonly', TextEncoder: 'readonly', console: 'readonly' },
    },
    rules,
  },
  {
    files: ['site/src/app/*.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
    rules,
  },
  {
    files: ['tests/**/*.mjs', 'bench/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
    rules,
  },
  {
    // Browser tests hand functions to the page, where the page's names are defined.
    files: ['tests/e2e/*.mjs', 'bench/perf-figures.mjs'],
    rules: { 'no-undef': 'off' },
  },
];

// SPDX-License-Identifier: MIT
// The CommonJS and the ES module entries are one package: the same functions, one DravikError.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

test('require and import give the same package', async () => {
  const required = require('dravik');
  const imported = await import('dravik');
  for (const name of ['toArgv', 'toFlags', 'check', 'validate', 'DravikError']) {
    assert.equal(typeof required[name], 'function', name);
    assert.equal(imported[name], required[name], name);
  }
  assert.equal(imported.default, required);
  assert.deepEqual(imported.toArgv({ general: { no_update: true } }), ['--no-update']);
  try {
    required.toArgv({ nope: {} });
    assert.fail('refused');
  } catch (error) {
    assert.ok(error instanceof imported.DravikError);
  }
});

test('the schemas and the manifest are exported', () => {
  const schema = require('dravik/schema.json');
  assert.equal(schema.title, 'dravik configuration');
  assert.equal(require('dravik/strict-schema.json').title, 'dravik configuration, strict');
  assert.equal(require('dravik/package.json').name, 'dravik');
});

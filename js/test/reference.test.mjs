// SPDX-License-Identifier: MIT
// The package against a native dravik-args (named by DRAVIK_ARGS_REFERENCE), input by input: the
// same refusals, the same argument vector of -f json and, word for word, what it prints on standard
// error. The inputs are the native suite's data files and the JSONTestSuite cases, as they are and
// as a value of a member, under each of dravik-args's options.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { check, toArgv } from 'dravik';

const reference = process.env.DRAVIK_ARGS_REFERENCE;
const source = process.env.DRAVIK_SOURCE_DIR;
const skip = !reference || !fs.existsSync(reference) ? `SKIPPED: no native dravik-args at '${reference ?? ''}'` : false;

const OPTIONS = [[], ['--lenient'], ['--no-validate'], ['--lenient', '--no-validate']];
const options = (args) => ({ lenient: args.includes('--lenient'), validate: !args.includes('--no-validate') });

// What dravik-args prints on standard error for the diagnostics, reading standard input.
const printed = (diagnostics) => diagnostics.map((d) => {
  let line = `<stdin>${d.line !== undefined ? `:${d.line}:${d.column}` : ''}: ${d.severity}: ${d.message}\n`;
  if (d.note !== null) line += `<stdin>${d.noteLine !== undefined ? `:${d.noteLine}:${d.noteColumn}` : ''}: note: ${d.note}\n`;
  return line;
}).join('');

function compare(bytes, args, name) {
  const native = spawnSync(reference, ['-fjson', ...args], { input: bytes, maxBuffer: 1 << 28 });
  assert.ok(native.status === 0 || native.status === 1, `${name}: dravik-args exited with ${native.status}`);
  const { ok, diagnostics } = check(bytes, options(args));
  assert.equal(ok, native.status === 0, name);
  // A message that quotes bytes which are not UTF-8 reaches JavaScript with U+FFFD for them.
  assert.equal(printed(diagnostics), native.stderr.toString(), name);
  if (ok) assert.deepEqual(toArgv(bytes, options(args)), JSON.parse(native.stdout.toString()), name);
  else assert.throws(() => toArgv(bytes, options(args)), { diagnostics }, name);
}

function files(dir, filter) {
  return fs.readdirSync(dir).filter(filter).sort().map((name) => path.join(dir, name));
}

test('the native suite\'s configurations give what dravik-args gives', { skip }, () => {
  const inputs = [
    ...files(path.join(source, 'tests', 'args', 'data'), (n) => n.endsWith('.json')),
    ...files(path.join(source, 'tests', 'data'), (n) => n.endsWith('.json')),
    path.join(source, 'tests', 'packaging', 'data', 'sample.json'),
    path.join(source, 'examples', 'config.json'),
  ];
  for (const input of inputs) {
    const bytes = fs.readFileSync(input);
    for (const args of OPTIONS) compare(bytes, args, `${path.relative(source, input)} ${args.join(' ')}`);
  }
});

test('JSONTestSuite texts, and the same as values of members, give what dravik-args gives', { skip }, () => {
  const inputs = files(path.join(source, 'tests', 'data', 'JSONTestSuite', 'test_parsing'), (n) => n.endsWith('.json'));
  assert.ok(inputs.length > 300);
  for (const input of inputs) {
    const text = fs.readFileSync(input);
    const name = path.basename(input);
    compare(text, [], name);
    // A value where a text, a list and a record are expected, and a key of a group.
    for (const [before, after] of [
      ['{"filesystem": {"output": ', '}}'],
      ['{"video_selection": {"match_filters": ', '}}'],
      ['{"verbosity_simulation": {"print_to_file": [', ']}}'],
      ['{"network": ', '}'],
    ]) {
      const bytes = Buffer.concat([Buffer.from(before), text, Buffer.from(after)]);
      compare(bytes, [], `${name} in ${before}`);
      compare(bytes, ['--lenient', '--no-validate'], `${name} in ${before} --lenient --no-validate`);
    }
  }
});

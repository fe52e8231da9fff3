// SPDX-License-Identifier: MIT
// The package's functions on each form of a configuration, their options and their errors.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DravikError, check, toArgv, toFlags, validate } from 'dravik';

const conflict = { video_selection: { no_playlist: true, yes_playlist: true }, network: { proxy: 'p' } };

test('an object, its text and its bytes give one argument vector', () => {
  const config = { general: { no_update: true }, network: { socket_timeout: 12.5 }, filesystem: { output: '%(title)s.%(ext)s' } };
  const want = ['--no-update', '--socket-timeout', '12.5', '--output', '%(title)s.%(ext)s'];
  const text = JSON.stringify(config);
  for (const form of [config, text, new TextEncoder().encode(text), new TextEncoder().encode(text).buffer]) {
    assert.deepEqual(toArgv(form), want);
  }
  assert.deepEqual(toArgv(null), []);
  assert.deepEqual(toArgv({}), []);
});

test('positions only for a text or bytes; an object has its paths', () => {
  const [fromObject] = check({ network: { force_ipv4: true } }).diagnostics;
  assert.deepEqual(fromObject, {
    severity: 'error', path: 'network.force_ipv4', message: 'network.force_ipv4: unknown key; did you mean force_ipv_4?',
    suggestion: 'network.force_ipv_4', note: null, members: [],
  });
  const [fromText] = check('{"network": {"force_ipv4": true}}').diagnostics;
  assert.deepEqual([fromText.line, fromText.column, fromText.offset], [1, 14, 13]);
  // A note points at a place of its own only in a text.
  const [comma] = check('{"general": {"no_update": true,\n}}').diagnostics;
  assert.deepEqual([comma.line, comma.column, comma.noteLine, comma.noteColumn, comma.noteOffset], [2, 1, 1, 31, 30]);
  const [number] = check({ download: { retries: 10 } }).diagnostics;
  assert.deepEqual([number.note, 'line' in number, 'noteLine' in number], ['this member takes a text: write "10"', false, false]);
});

test('toArgv refuses what dravik-args refuses; lenient and validate loosen it', () => {
  assert.throws(() => toArgv(conflict), (error) => {
    assert.ok(error instanceof DravikError && error instanceof Error);
    assert.equal(error.name, 'DravikError');
    assert.equal(error.diagnostics.length, 1);
    // The member whose flag would not reach yt-dlp, then the one that wins.
    assert.deepEqual(error.diagnostics[0].members, ['video_selection.yes_playlist', 'video_selection.no_playlist']);
    assert.match(error.message, /^error: video_selection\.no_playlist and video_selection\.yes_playlist both set/);
    return true;
  });
  assert.deepEqual(toArgv(conflict, { validate: false }), ['--proxy', 'p', '--no-playlist']);
  const typo = { network: { proxy: 'p', proxi: 'q' } };
  assert.throws(() => toArgv(typo), DravikError);
  assert.deepEqual(toArgv(typo, { lenient: true }), ['--proxy', 'p']);
  const result = check(typo, { lenient: true });
  assert.equal(result.ok, true);
  assert.equal(result.diagnostics[0].severity, 'warning');
});

test('check never throws on a configuration, and names a reading error', () => {
  const result = check('{"general": ');
  assert.equal(result.ok, false);
  assert.deepEqual(result.diagnostics.map((d) => [d.severity, d.message, d.line, d.column]), [['error', 'unexpected end of input', 1, 13]]);
  assert.deepEqual(check({ network: { proxy: 'p' } }), { ok: true, diagnostics: [] });
});

test('toFlags gives the records, their text form and typed arguments', () => {
  const { flags, text } = toFlags({
    video_selection: { playlist_start: 9007199254740993, max_downloads: 3 },
    verbosity_simulation: { print_to_file: [{ template: 't' }] },
  });
  assert.deepEqual(flags.map((f) => [f.id, f.flag, f.allowsMultiple]), [
    ['playliststart', '--playlist-start', false], ['max_downloads', '--max-downloads', false], ['print_to_file', '--print-to-file', true],
  ]);
  assert.equal(text, flags.map((f) => `${f.text}\n`).join(''));
  // The text is read as written: an integer beyond 2^53 stays exact.
  const big = toFlags('{"video_selection": {"playlist_start": 9007199254740993}}').flags[0];
  assert.deepEqual(big.args, [9007199254740993n]);
  assert.equal(big.text, '&{playliststart --playlist-start false [9007199254740993]}');
  assert.deepEqual(toFlags('{"video_selection": {"max_downloads": 3}}').flags[0].args, [3]);
  assert.deepEqual(toFlags('{"verbosity_simulation": {"print_to_file": [{"template": "t"}]}}').flags[0].args, ['t', '']);
});

test('validate gives the library\'s field-level errors', () => {
  assert.deepEqual(validate({ network: { proxy: 'p' } }), { ok: true, errors: [], message: '' });
  const result = validate(conflict);
  assert.equal(result.ok, false);
  assert.deepEqual(result.errors.map((e) => [e.id, e.path, e.flag]), [
    ['noplaylist', 'video_selection.noplaylist', '--no-playlist'], ['noplaylist', 'video_selection.noplaylist', '--yes-playlist'],
  ]);
  assert.match(result.message, /^multiple errors while parsing json: \[error while parsing json at path "video_selection.noplaylist"/);
  assert.throws(() => validate('{'), DravikError);
});

test('bytes that are not UTF-8 reach the reader as they are', () => {
  const bytes = Buffer.from('{"filesystem": {"output": "caf\xe9"}}', 'latin1');
  assert.throws(() => toArgv(bytes), { message: /^1:27: error: filesystem\.output: bytes that are not UTF-8 would reach yt-dlp as U\+FFFD/ });
  assert.deepEqual(toArgv(bytes, { lenient: true }), ['--output', 'caf\ufffd']);
  // A text given as a string is UTF-8 already: the same character arrives.
  assert.deepEqual(toArgv('{"filesystem": {"output": "café"}}'), ['--output', 'café']);
});

test('what is not a configuration is a TypeError; a large document reads on one thread', () => {
  for (const bad of [42, true, undefined, () => 1, new Uint16Array(2)]) assert.throws(() => toArgv(bad), TypeError);
  assert.throws(() => toArgv({ general: { no_update: 1n } }), TypeError);
  assert.throws(() => toArgv({}, 'lenient'), TypeError);
  // Past the size from which the native reader shares skipped arrays among threads.
  const bulk = `[${Array.from({ length: 700000 }, (_, i) => `"element ${i}"`).join(',')}]`;
  assert.ok(bulk.length > 8 << 20);
  assert.deepEqual(toArgv(`{"bulk": ${bulk}, "general": {"no_update": true}}`, { lenient: true }), ['--no-update']);
});

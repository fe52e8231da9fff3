// SPDX-License-Identifier: MIT
// The native suite's expectations, through the package: its golden files byte for byte, and the
// expected messages and positions of its reading, diagnostics and number tests.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { DravikError, check, toArgv, toFlags } from 'dravik';

const source = process.env.DRAVIK_SOURCE_DIR;
assert.ok(source, 'DRAVIK_SOURCE_DIR names the source tree');
const data = (...parts) => fs.readFileSync(path.join(source, 'tests', ...parts));

// The diagnostics as dravik-args prints them, without the file name.
function printed(run) {
  try {
    run();
  } catch (error) {
    assert.ok(error instanceof DravikError, String(error));
    return error.diagnostics.map((d) => `${d.line}:${d.column}: ${d.severity}: ${d.message}\n`).join('');
  }
  assert.fail('no DravikError');
}

test('text forms of every member and of the packaged sample are the goldens byte for byte', () => {
  for (const [input, output] of [
    [['data', 'all_members.json'], ['data', 'all_members.out']],
    [['packaging', 'data', 'sample.json'], ['packaging', 'data', 'sample.out']],
  ]) {
    const { text } = toFlags(data(...input));
    assert.ok(Buffer.from(text).equals(data(...output)), input.join('/'));
  }
});

test('argument vectors and diagnostics of dravik-args', () => {
  const small = data('args', 'data', 'small.json');
  assert.deepEqual(toArgv(small), JSON.parse('["--no-update","--output","%(title)s [%(id)s].%(ext)s","--print-to-file","%(title)s",""]'));
  assert.equal(printed(() => toArgv(data('args', 'data', 'bad.json'))),
    '3:18: error: general.no_update: expected true, false or null, found a string\n');
  assert.equal(printed(() => toArgv(data('args', 'data', 'conflict.json'))),
    '4:5: error: video_selection.no_playlist and video_selection.yes_playlist both set the yt-dlp option noplaylist; only the first would reach yt-dlp\n' +
    '7:5: error: invalid value for post_processing.fixup: "Force" (expected one of: [never ignore warn detect_or_warn force])\n' +
    '9:5: error: post_processing.keep_video and post_processing.no_keep_video both set the yt-dlp option keepvideo; only the first would reach yt-dlp\n');
  assert.deepEqual(toArgv(data('args', 'data', 'conflict.json'), { validate: false }), ['--no-playlist', '--keep-video', '--fixup', 'Force']);
  assert.equal(printed(() => toArgv('{"general": {"default_search": "a\\u0000b"}, "video_selection": {"match_filters": ["x", "\\u0000"]}}')),
    '1:14: error: general.default_search: argument 1 of --default-search holds a NUL byte, which no command line can carry\n' +
    '1:65: error: video_selection.match_filters: argument 1 of --match-filters holds a NUL byte, which no command line can carry\n');
  assert.equal(printed(() => toArgv('')), '1:1: error: unexpected end of input\n');
  assert.equal(printed(() => toArgv('{\n  "general": {,}\n}')), "2:15: error: expected a string key, found ','\n");
  assert.equal(printed(() => toArgv('{"genral": {}, "general": {"no_update": "x"}}')),
    '1:41: error: general.no_update: expected true, false or null, found a string\n');
});

test('keys that do nothing: what dravik-args warns of, errors unless lenient', () => {
  const cases = [
    [data('args', 'data', 'unknown.json'), ['--no-update'], '3:5: %: general.no_updates: unknown key; did you mean no_update?\n'],
    ['{"general": {"ignroe_errors": true}}', [], '1:14: %: general.ignroe_errors: unknown key; did you mean ignore_errors?\n'],
    ['{"no_update": true}', [], '1:2: %: no_update: unknown group; did you mean general.no_update?\n'],
    ['{"filesystem": {"ForceIPv4": true}}', [], '1:17: %: filesystem.ForceIPv4: unknown key; did you mean network.force_ipv_4?\n'],
    ['{"verbosity_simulation": {"print_to_file": [null, {"templte": "t", "file": "f"}]}}', ['--print-to-file', '', 'f'],
      '1:52: %: verbosity_simulation.print_to_file[1].templte: unknown field; did you mean template?\n'],
    ['{"general": {"bogus": 1}, "foo": {"bar": [{"baz": 1}]}}', [], '1:14: %: general.bogus: unknown key\n1:27: %: foo: unknown group\n'],
    ['{"general": {"a.b\\n": 1, "": 2}}', [], '1:14: %: general."a.b\\n": unknown key\n1:26: %: general."": unknown key\n'],
    [Buffer.from('{\n\t"general": {"default_search": "\xc3\xa9",\n\n   "x": 1}}', 'latin1'), ['--default-search', 'é'], '4:4: %: general.x: unknown key\n'],
    ['{"general": {"no_update": true,\n "NO_UPDATE": null}, "network": {"proxy": "a"},\n "Network": {"proxy": "b"}}', ['--proxy', 'b'],
      '1:14: %: general.no_update: set again at 2:2, so this key does nothing\n2:34: %: network.proxy: set again at 3:14, so this key does nothing\n'],
    ['{"general": {"$schema": "x"}}', [], '1:14: %: general."$schema": unknown key\n'],
  ];
  for (const [text, argv, diagnostics] of cases) {
    assert.equal(printed(() => toArgv(text)), diagnostics.replaceAll('%', 'error'));
    assert.deepEqual(toArgv(text, { lenient: true }), argv);
    const { ok, diagnostics: warnings } = check(text, { lenient: true });
    assert.equal(ok, true);
    assert.equal(warnings.map((d) => `${d.line}:${d.column}: ${d.severity}: ${d.message}\n`).join(''), diagnostics.replaceAll('%', 'warning'));
  }
  // Known without regard to case; editors read $schema.
  assert.deepEqual(toArgv('{"GENERAL": {"No_Update": true}}'), ['--no-update']);
  assert.deepEqual(toArgv('{"$schema": "dravik-config.strict.schema.json"}'), []);
});

test('reading errors with their messages, lines and columns', () => {
  const cases = [
    ['', 'unexpected end of input', 1, 1],
    ['  \n\t', 'unexpected end of input', 2, 2],
    ['{} {}', 'unexpected text after the top-level value', 1, 4],
    ['\xEF\xBB\xBF{}', "expected a value, found '\\ufeff'", 1, 1],
    ['{"general": tru}', "invalid character '}' in literal", 1, 16],
    ['{"a": 012}', 'leading zero in number', 1, 7],
    ['{"a": "\\u12G4"}', "invalid character 'G' in \\u escape", 1, 12],
    ['{"a": "x\ny"}', 'control character 0x0a in string', 1, 9],
    ['{"a": 1,}', "expected a string key, found '}'", 1, 9],
    ['{"a": [\xE5]}', "expected a value, found '\\xe5'", 1, 8],
    ['{"general": {"no_update": tr\0}}', "invalid character '\\x00' in literal", 1, 29],
    ['[]', 'the top-level value must be an object or null, found an array', 1, 1],
    ['{"video_selection": {"playlist_start": 1.5}}', 'video_selection.playlist_start: expected an integer, found a number with a fraction or exponent', 1, 40],
    ['{"video_selection": {"playlist_start": 9223372036854775808}}', 'video_selection.playlist_start: integer out of range', 1, 40],
    ['{"network": {"socket_timeout": 1e309}}', 'network.socket_timeout: number out of range', 1, 32],
    ['{"verbosity_simulation": {"print_to_file": [{"File": true}]}}', 'verbosity_simulation.print_to_file[0].file: expected a string or null, found true', 1, 54],
    ['{"general": {"no_update": 1}, "x": [1 2]}', "expected ',' or ']' after an array element, found '2'", 1, 39],
    ['{\n  "general": 7\n}', 'general: expected an object or null, found a number', 2, 14],
  ];
  for (const [text, reason, line, column] of cases) {
    // Given as bytes, so that the bytes that are not UTF-8 reach the reader as they are.
    const bytes = Buffer.from(text, 'latin1');
    assert.throws(() => toFlags(bytes), (error) => {
      assert.ok(error instanceof DravikError);
      assert.equal(error.message, `failed to unmarshal JSON: ${reason} at line ${line}, column ${column}`);
      assert.deepEqual([error.diagnostics[0].message, error.diagnostics[0].line, error.diagnostics[0].column], [reason, line, column]);
      return true;
    }, JSON.stringify(text));
  }
});

test('JSONTestSuite: valid texts accepted, invalid ones refused, open ones as decided', () => {
  const dir = path.join(source, 'tests', 'data', 'JSONTestSuite', 'test_parsing');
  const names = fs.readdirSync(dir).filter((name) => name.endsWith('.json')).sort();
  assert.ok(names.length > 300);
  for (const name of names) {
    const text = Buffer.concat([Buffer.from('{"x": '), fs.readFileSync(path.join(dir, name)), Buffer.from('}')]);
    let accepted = true;
    try {
      toFlags(text);
    } catch (error) {
      assert.ok(error instanceof DravikError);
      accepted = false;
    }
    // UTF-16 and a byte-order mark are refused; every other open case is accepted.
    const expected = name.startsWith('y_') || (name.startsWith('i_') && !/UTF-16|utf16|BOM/.test(name));
    assert.equal(accepted, expected, name);
  }
});

test('numbers print as the native build prints them, the shortest digits that read back', () => {
  const cases = [
    ['0.5', '0.5'], ['1e6', '1e+06'], ['1234567', '1.234567e+06'], ['999999', '999999'], ['999999.5', '999999.5'],
    ['100000', '100000'], ['123456.7', '123456.7'], ['3', '3'], ['-1.5', '-1.5'], ['-1e6', '-1e+06'], ['1e-5', '1e-05'],
    ['1.5e-7', '1.5e-07'], ['0.0001', '0.0001'], ['0.00012345', '0.00012345'], ['1e100', '1e+100'],
    ['-2.5e-300', '-2.5e-300'], ['0.30000000000000004', '0.30000000000000004'], ['5e-324', '5e-324'],
    ['1.7976931348623157e308', '1.7976931348623157e+308'], ['1e21', '1e+21'], ['0', '0'], ['-0', '-0'], ['-0.0', '-0'],
  ];
  for (const [literal, text] of cases) {
    const { flags } = toFlags(`{"network": {"socket_timeout": ${literal}}}`);
    assert.equal(flags[0].text, `&{socket_timeout --socket-timeout false [${text}]}`, literal);
  }
  // JavaScript also writes the shortest digits that read back, the closest of them: an independent
  // oracle for the digits, on doubles of any bits.
  const bits = new DataView(new ArrayBuffer(8));
  let seed = 20270103n;
  for (let i = 0; i < 3000; ++i) {
    seed = (seed * 6364136223846793005n + 1442695040888963407n) & 0xffffffffffffffffn;
    bits.setBigUint64(0, seed);
    const value = bits.getFloat64(0);
    if (!Number.isFinite(value) || value === 0) continue;
    const argv = toArgv(`{"network": {"socket_timeout": ${value}}}`);
    const [mantissa, exponent] = value.toExponential().split('e');
    const ours = argv[1];
    assert.equal(Number(ours), value, ours);
    const [ourMantissa, ourExponent] = Number(ours).toExponential().split('e');
    assert.deepEqual([ourMantissa, ourExponent], [mantissa, exponent]);
    assert.equal(ours.replace('.', '').replace(/e.*/, '').replace(/^-?0*/, '').replace(/0+$/, ''),
      mantissa.replace('.', '').replace('-', ''), `${value}: ${ours}`);
  }
});

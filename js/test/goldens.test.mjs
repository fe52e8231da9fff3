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

// What dravik-args prints on standard error for diagnostics, without the file name that starts each
// line.
const printed = (diagnostics) => diagnostics.map((d) => {
  let line = `${d.line}:${d.column}: ${d.severity}: ${d.message}\n`;
  if (d.note !== null) line += `${d.noteLine}:${d.noteColumn}: note: ${d.note}\n`;
  return line;
}).join('');

// dravik-args's options as toArgv's.
const OPTIONS = { '--lenient': { lenient: true }, '--no-validate': { validate: false }, '--strict': {} };
const options = (args) => Object.assign({}, ...args.map((a) => OPTIONS[a]));

// A configuration through the package as dravik-args takes it: the argument vector or null where it
// refuses, and what it prints on standard error. The message of the error thrown is that text, and
// check gives the same diagnostics without throwing.
function run(config, args = []) {
  const checked = check(config, options(args));
  let argv = null;
  try {
    argv = toArgv(config, options(args));
  } catch (error) {
    assert.ok(error instanceof DravikError, String(error));
    assert.deepEqual(error.diagnostics, checked.diagnostics);
    assert.equal(`${error.message}\n`, printed(error.diagnostics));
  }
  assert.equal(checked.ok, argv !== null);
  return { argv, err: printed(checked.diagnostics) };
}

const both = (first, second, id) => `${first} and ${second} both set the yt-dlp option ${id}; only the first would reach yt-dlp`;
const typos = `{
  "genral": {"no_update": true},
  "network": {"force_ipv4": true, "proxy": "p"},
  "authentication": {"cookies": "c.txt"},
  "post_processing": {"replace_in_metadata": [{"fields": "t", "regex": "a", "replace": "b"},
                                              {"field": "title", "regex": "a", "replace": "b"}]}
}`;
const typoDiagnostics = (level) =>
  `2:3: ${level}: genral: unknown group; did you mean general?\n` +
  `3:15: ${level}: network.force_ipv4: unknown key; did you mean force_ipv_4?\n` +
  `4:22: ${level}: authentication.cookies: unknown key; did you mean filesystem.cookies?\n` +
  `6:48: ${level}: post_processing.replace_in_metadata[1].field: unknown field; did you mean fields?\n`;
const nul = '{"general": {"default_search": "a\\u0000b"}, "video_selection": {"match_filters": ["x", "\\u0000"]}}';
const nulErrors =
  '1:32: error: general.default_search: argument 1 of --default-search holds a NUL byte, which no command line can carry\n' +
  '1:88: error: video_selection.match_filters[1]: argument 1 of --match-filters holds a NUL byte, which no command line can carry\n';

// The cases of dravik-args's own tests that concern the configuration: its options, the input (a file
// of its test data, or a text whose \xNN are bytes), the argument vector of -f json or null where it
// refuses, and what it prints on standard error.
const file = (name) => ({ file: name });
const CASES = [
  [[], file('small.json'), ['--no-update', '--output', '%(title)s [%(id)s].%(ext)s', '--print-to-file', '%(title)s', ''], ''],
  [[], '', null, '1:1: error: unexpected end of input\n'],
  [[], '{\n  "general": {,}\n}', null, "2:15: error: expected a string key, found ','\n"],
  [[], file('bad.json'), null, '3:18: error: general.no_update: expected true, false or null, found a string\n'],
  [[], '{"general": {"no_update": true,\n}}', null,
    "2:1: error: expected a string key, found '}'\n1:31: note: JSON allows no comma before '}'; remove this one\n"],
  [[], '{"download": {"retries": 10}}', null,
    '1:26: error: download.retries: expected a string or null, found a number\n1:26: note: this member takes a text: write "10"\n'],
  [[], typos, null, typoDiagnostics('error')],
  [['--lenient'], typos, ['--proxy', 'p', '--replace-in-metadata', 't', 'a', 'b', '--replace-in-metadata', '', 'a', 'b'], typoDiagnostics('warning')],
  [['--strict', '--no-validate'], typos, null, typoDiagnostics('error')],
  [[], '{"network":{"force_ipv4":true}}', null, '1:13: error: network.force_ipv4: unknown key; did you mean force_ipv_4?\n'],
  [['--strict'], '{"network": {"proxy": "p"}}', ['--proxy', 'p'], ''],
  [[], '{"general": {"ignroe_errors": true}}', null, '1:14: error: general.ignroe_errors: unknown key; did you mean ignore_errors?\n'],
  [[], '{"no_update": true}', null, '1:2: error: no_update: unknown group; did you mean general.no_update?\n'],
  [[], '{"filesystem": {"ForceIPv4": true}}', null, '1:17: error: filesystem.ForceIPv4: unknown key; did you mean network.force_ipv_4?\n'],
  [['--lenient'], '{"verbosity_simulation": {"print_to_file": [null, {"templte": "t", "file": "f"}]}}', ['--print-to-file', '', 'f'],
    '1:52: warning: verbosity_simulation.print_to_file[1].templte: unknown field; did you mean template?\n'],
  [[], '{"general": {"bogus": 1}, "foo": {"bar": [{"baz": 1}]}}', null, '1:14: error: general.bogus: unknown key\n1:27: error: foo: unknown group\n'],
  [[], '{"general": {"a.b\\n": 1, "": 2}}', null, '1:14: error: general."a.b\\n": unknown key\n1:26: error: general."": unknown key\n'],
  [['--lenient'], '{\n\t"general": {"default_search": "\xc3\xa9",\n\n   "x": 1}}', ['--default-search', 'é'], '4:4: warning: general.x: unknown key\n'],
  [[], file('unknown.json'), null, '3:5: error: general.no_updates: unknown key; did you mean no_update?\n'],
  [['--lenient'], '{"general": {"no_update": true,\n "no_update": null}, "network": {"proxy": "a"},\n "network": {"proxy": "b"}}', ['--proxy', 'b'],
    '1:14: warning: general.no_update: set again at 2:2, so this key does nothing\n2:34: warning: network.proxy: set again at 3:14, so this key does nothing\n'],
  [[], '{"network": {"proxy": "a", "proxy": "b"}}', null, '1:14: error: network.proxy: set again at 1:28, so this key does nothing\n'],
  [[], '{"GENERAL": {"No_Update": true}}', ['--no-update'],
    '1:2: warning: GENERAL: matches general only without regard to case; write general\n' +
    '1:14: warning: general.No_Update: matches no_update only without regard to case; write no_update\n'],
  [[], '{"$schema": "dravik-config.strict.schema.json"}', [], ''],
  [[], '{"general": {"$schema": "x"}}', null, '1:14: error: general."$schema": unknown key\n'],
  [[], '{"filesystem": {"output": "caf\xe9"}}', null,
    '1:27: error: filesystem.output: bytes that are not UTF-8 would reach yt-dlp as U+FFFD, not as they stand in the file\n'],
  [['--lenient'], '{"post_processing": {"replace_in_metadata": [null, {"zz": 1, "regex": "\xff"}]}}', ['--replace-in-metadata', '', '\ufffd', ''],
    '1:53: warning: post_processing.replace_in_metadata[1].zz: unknown field\n' +
    '1:71: warning: post_processing.replace_in_metadata[1].regex: bytes that are not UTF-8 would reach yt-dlp as U+FFFD, not as they stand in the file\n'],
  [[], '{"genral": {}, "general": {"no_update": "x"}}', null, '1:41: error: general.no_update: expected true, false or null, found a string\n'],
  [[], file('conflict.json'), null,
    `4:5: error: ${both('video_selection.no_playlist', 'video_selection.yes_playlist', 'noplaylist')}\n` +
    '7:14: error: invalid value for post_processing.fixup: "Force" (expected one of: [never ignore warn detect_or_warn force])\n' +
    `9:5: error: ${both('post_processing.keep_video', 'post_processing.no_keep_video', 'keepvideo')}\n`],
  [['--no-validate'], file('conflict.json'), ['--no-playlist', '--keep-video', '--fixup', 'Force'], ''],
  [[], '{"general": {"ignore_errors": true, "no_abort_on_error": true, "abort_on_error": true}}', null,
    `1:37: error: ${both('general.ignore_errors', 'general.no_abort_on_error', 'ignoreerrors')}\n` +
    `1:64: error: ${both('general.ignore_errors', 'general.abort_on_error', 'ignoreerrors')}\n`],
  [[], '{"general": {"abort_on_error": true}, "general": {"ignore_errors": true}}', null,
    `1:14: error: ${both('general.ignore_errors', 'general.abort_on_error', 'ignoreerrors')}\n`],
  [[], '{"video_selection": {"no_playlist": true, "yes_playlist": false}}', ['--no-playlist'], ''],
  [[], '{"post_processing": {"concat_playlist": "sometimes"}}', null,
    '1:41: error: invalid value for post_processing.concat_playlist: "sometimes" (expected one of: [never always multi_video])\n'],
  [[], '{"genral": 1, "video_selection": {"yes_playlist": true, "no_playlist": true}}', null,
    '1:2: error: genral: unknown group; did you mean general?\n' +
    `1:35: error: ${both('video_selection.no_playlist', 'video_selection.yes_playlist', 'noplaylist')}\n`],
  [['--no-validate', '--lenient'], '{"genral": 1, "video_selection": {"yes_playlist": true, "no_playlist": true}}', ['--no-playlist'],
    '1:2: warning: genral: unknown group; did you mean general?\n'],
  [[], nul, null, nulErrors],
  [['--no-validate'], nul, null, nulErrors],
  // Values yt-dlp's option parser refuses, at the value or the element; the long argument is only
  // a warning, as in dravik-args's json format.
  [[], '{"download": {"retries": "ten",\n  "retry_sleep": ["1", "fragment:2", "abc"]},\n "post_processing": {"replace_in_metadata": [null, {"regex": "a\\u0000"}]}}', null,
    '1:26: error: download.retries: "ten" is not a retry count: yt-dlp takes a whole number (digits with an optional sign), "inf" or "infinite"\n' +
    '2:38: error: download.retry_sleep[2]: "abc" is not a retry sleep: yt-dlp takes [TYPE:]EXPR with TYPE http, fragment, file_access or extractor, and EXPR a number of seconds, linear=START[:END[:STEP]] or exp=START[:END[:BASE]]\n' +
    '3:52: error: post_processing.replace_in_metadata[1]: argument 2 of --replace-in-metadata holds a NUL byte, which no command line can carry\n'],
  [['--no-validate'], '{"download": {"retries": "ten"}}', ['--retries', 'ten'], ''],
  [[], `{"filesystem": {"output": "${'a'.repeat(140000)}"}}`, ['--output', 'a'.repeat(140000)],
    '1:27: warning: filesystem.output: argument 1 of --output is 140000 bytes long; exec refuses an argument of 131071 bytes or more\n'],
];

test('text forms of every member and of the packaged sample are the goldens byte for byte', () => {
  for (const [input, output] of [
    [['data', 'all_members.json'], ['data', 'all_members.out']],
    [['packaging', 'data', 'sample.json'], ['packaging', 'data', 'sample.out']],
  ]) {
    const { text } = toFlags(data(...input));
    assert.ok(Buffer.from(text).equals(data(...output)), input.join('/'));
  }
});

test('argument vectors and diagnostics as dravik-args gives them, from a text and from its bytes', () => {
  for (const [args, input, argv, err] of CASES) {
    const bytes = typeof input === 'string' ? Buffer.from(input, 'latin1') : data('args', 'data', input.file);
    const name = `${args.join(' ')} ${typeof input === 'string' ? JSON.stringify(input).slice(0, 100) : input.file}`;
    assert.deepEqual(run(bytes, args), { argv, err }, name);
    if (bytes.every((b) => b < 0x80)) assert.deepEqual(run(bytes.toString('latin1'), args), { argv, err }, name);
  }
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

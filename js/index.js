// SPDX-License-Identifier: MIT
// dravik for JavaScript: the C++ library compiled to WebAssembly. Every call hands the module the
// configuration's bytes and parses the JSON result it returns; the module keeps no state between
// calls.
'use strict';

const fs = require('fs');
const path = require('path');
const createDravik = require('./dravik_wasm.js');

const REQUEST = { argv: 0, flags: 1, check: 2, validate: 3 };
const LENIENT = 1;
const NO_VALIDATE = 2;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** A configuration that could not be read or converted; `diagnostics` says why and where. */
class DravikError extends Error {
  constructor(message, diagnostics) {
    super(message);
    this.name = 'DravikError';
    this.diagnostics = diagnostics;
  }
}

let instance = null;

// Instantiated on first use, synchronously from the bytes beside this file.
function wasm() {
  if (instance === null) {
    const module = {
      wasmBinary: fs.readFileSync(path.join(__dirname, 'dravik_wasm.wasm')),
      print() {},
      printErr() {},
    };
    createDravik(module);
    instance = module;
  }
  return instance;
}

// The bytes of a configuration, and whether positions in them mean anything to the caller.
function input(config) {
  if (typeof config === 'string') return { bytes: encoder.encode(config), positions: true };
  if (config instanceof Uint8Array) return { bytes: config, positions: true };
  if (config instanceof ArrayBuffer) return { bytes: new Uint8Array(config), positions: true };
  if (config === null || (typeof config === 'object' && !ArrayBuffer.isView(config))) {
    return { bytes: encoder.encode(JSON.stringify(config)), positions: false };
  }
  throw new TypeError('dravik: a configuration is an object, a JSON text or its bytes (Uint8Array)');
}

function call(request, bytes, options) {
  const m = wasm();
  let result;
  try {
    const at = m._dravik_alloc(bytes.length);
    if (at === 0) throw new Error('out of memory');
    m.HEAPU8.set(bytes, at);
    const out = m._dravik_call(request, at, bytes.length, options);
    const size = m._dravik_result_size();
    result = decoder.decode(m.HEAPU8.subarray(out, out + size));
    m._dravik_free(at);
  } catch (error) {
    // A module that failed (out of memory) is not used again.
    instance = null;
    throw new DravikError(`dravik: ${error && error.message ? error.message : String(error)}`, []);
  }
  return JSON.parse(result);
}

function optionBits(options) {
  if (options === undefined || options === null) return 0;
  if (typeof options !== 'object') throw new TypeError('dravik: options is an object');
  return (options.lenient === true ? LENIENT : 0) | (options.validate === false ? NO_VALIDATE : 0);
}

function diagnostic(d, positions) {
  const out = { severity: d.severity, path: d.path };
  if (positions && d.where) {
    out.line = d.where.line;
    out.column = d.where.column;
    out.offset = d.where.offset;
  }
  out.message = d.message;
  out.suggestion = d.suggestion === '' ? null : d.suggestion;
  out.note = d.note === '' ? null : d.note;
  if (positions && d.noteWhere) {
    out.noteLine = d.noteWhere.line;
    out.noteColumn = d.noteWhere.column;
    out.noteOffset = d.noteWhere.offset;
  }
  out.members = d.members;
  return out;
}

// The lines dravik-args prints for the diagnostics, each without the file name that starts it:
// "LINE:COLUMN: error: MESSAGE", and "LINE:COLUMN: note: NOTE" after one that has a note.
function describe(diagnostics) {
  const lines = [];
  for (const d of diagnostics) {
    lines.push((d.line !== undefined ? `${d.line}:${d.column}: ` : '') + `${d.severity}: ${d.message}`);
    if (d.note !== null) lines.push((d.noteLine !== undefined ? `${d.noteLine}:${d.noteColumn}: ` : '') + `note: ${d.note}`);
  }
  return lines.join('\n');
}

// A reading error as a thrown DravikError, with its one diagnostic.
function readError(error, positions) {
  const d = diagnostic(
    { severity: 'error', path: '', where: error.where, message: error.reason, suggestion: '', note: '', noteWhere: null, members: [] },
    positions,
  );
  return new DravikError(error.message, [d]);
}

/** The argument vector of `dravik-args`; throws a DravikError where `dravik-args` refuses. */
function toArgv(config, options) {
  const { bytes, positions } = input(config);
  const result = call(REQUEST.argv, bytes, optionBits(options));
  if (!result.ok) {
    const diagnostics = result.diagnostics.map((d) => diagnostic(d, positions));
    throw new DravikError(describe(diagnostics), diagnostics);
  }
  return result.argv;
}

function argument([kind, value]) {
  switch (kind) {
    case 's':
    case 'b':
      return value;
    case 'i': {
      const n = Number(value);
      return Number.isSafeInteger(n) ? n : BigInt(value);
    }
    case 'f':
      if (value === '+Inf') return Infinity;
      if (value === '-Inf') return -Infinity;
      if (value === 'NaN') return NaN;
      return Number(value);
    default:
      return null;
  }
}

/** The flag records and their text form, as `dravik json-to-flags` prints them. */
function toFlags(config) {
  const { bytes, positions } = input(config);
  const result = call(REQUEST.flags, bytes, 0);
  if (!result.ok) throw readError(result.error, positions);
  return {
    flags: result.flags.map((f) => ({
      id: f.id,
      flag: f.flag,
      allowsMultiple: f.allowsMultiple,
      args: f.args.map(argument),
      text: f.text,
    })),
    text: result.text,
  };
}

/** Every diagnostic of a configuration, without throwing. */
function check(config, options) {
  const { bytes, positions } = input(config);
  const result = call(REQUEST.check, bytes, optionBits(options));
  return { ok: result.ok, diagnostics: result.diagnostics.map((d) => diagnostic(d, positions)) };
}

/** The library's validation: its field-level errors, none when valid. */
function validate(config) {
  const { bytes, positions } = input(config);
  const result = call(REQUEST.validate, bytes, 0);
  if (!result.ok) throw readError(result.error, positions);
  return { ok: result.errors.length === 0, errors: result.errors, message: result.message };
}

module.exports = { toArgv, toFlags, check, validate, DravikError };

// SPDX-License-Identifier: MIT
// The npm package's size and speed: the tarball packed, the .wasm raw and gzipped, the time from
// import to the first result in fresh processes, and the conversions of the benchmark's typical
// document (w1 of bench/gen_workloads.py). Pin it to one core: taskset -c N node bench.mjs ...
//
// usage: node bench.mjs TARBALL FOLDER
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const [tarball, folder] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');

fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({ private: true, name: 'bench' }));
execFileSync('npm', ['install', '--no-audit', '--no-fund', '--no-package-lock', path.resolve(tarball)], { cwd: folder, stdio: 'ignore' });

const wasm = fs.readFileSync(path.join(folder, 'node_modules', 'dravik', 'dravik_wasm.wasm'));
console.log(`tarball           ${fs.statSync(tarball).size} bytes`);
console.log(`.wasm             ${wasm.length} bytes, ${zlib.gzipSync(wasm, { level: 9 }).length} gzipped`);

// w1 as gen_workloads.py writes it.
const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const w1 = execFileSync(python, ['-c', [
  'import json, sys',
  `sys.path.insert(0, ${JSON.stringify(path.join(source, 'bench'))})`,
  'from gen_workloads import W1',
  'sys.stdout.write(json.dumps(W1, indent=2))',
].join('\n')], { encoding: 'utf8' });
fs.writeFileSync(path.join(folder, 'w1.json'), w1);
console.log(`w1.json           ${Buffer.byteLength(w1)} bytes`);

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

// From import to the first result, in a fresh process each time; the ES entry, the CommonJS one and
// the import of an empty module (what Node itself takes) in turns.
fs.writeFileSync(path.join(folder, 'empty.mjs'), 'export {};\n');
const probes = {
  'empty module': "const t0 = performance.now(); await import('./empty.mjs'); console.log(performance.now() - t0);",
  import: "const t0 = performance.now(); const { toArgv } = await import('dravik'); toArgv(process.argv[1], { lenient: true, validate: false }); console.log(performance.now() - t0);",
  require: "const t0 = performance.now(); const { toArgv } = require('dravik'); toArgv(process.argv[1], { lenient: true, validate: false }); console.log(performance.now() - t0);",
};
const times = Object.fromEntries(Object.keys(probes).map((name) => [name, []]));
for (let i = 0; i < 21; ++i) {
  for (const [name, code] of Object.entries(probes)) {
    const args = name === 'require' ? ['-e', code, w1] : ['--input-type=module', '-e', code, w1];
    const run = spawnSync(process.execPath, args, { cwd: folder, encoding: 'utf8' });
    if (run.status !== 0) throw new Error(run.stderr);
    times[name].push(Number(run.stdout.trim() || NaN));
  }
}
for (const [name, values] of Object.entries(times)) {
  console.log(`${name.padEnd(12)} to first  ${median(values).toFixed(2)} ms (median of ${values.length})`);
}

// The conversions, in one process after a warm-up, each in batches taken in turns.
const { createRequire } = await import('node:module');
const dravik = createRequire(path.resolve(folder, 'package.json'))('dravik');
const object = JSON.parse(w1);
const cases = {
  'toArgv w1, lenient, no validation': () => dravik.toArgv(w1, { lenient: true, validate: false }),
  'toArgv w1 as an object, likewise': () => dravik.toArgv(object, { lenient: true, validate: false }),
  'check w1 (diagnostics, validation)': () => dravik.check(w1),
  'toFlags w1': () => dravik.toFlags(w1),
};
const batch = 200;
const samples = Object.fromEntries(Object.keys(cases).map((name) => [name, []]));
for (let round = 0; round < 40; ++round) {
  for (const [name, run] of Object.entries(cases)) {
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i) run();
    if (round >= 5) samples[name].push(Number(process.hrtime.bigint() - t0) / batch / 1000);
  }
}
for (const [name, values] of Object.entries(samples)) console.log(`${name.padEnd(40)} ${median(values).toFixed(1)} µs`);

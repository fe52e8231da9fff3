// SPDX-License-Identifier: MIT
// The npm package's size and speed: the tarball packed, the .wasm raw and gzipped, the time from
// import to the first result in fresh processes, and the conversions of the benchmark's typical
// document (w1 of bench/gen_workloads.py). Given several tarballs (builds of the same version with
// other options), it measures them side by side, in turns. Pin it to one core:
// taskset -c N node bench.mjs ...
//
// usage: node bench.mjs FOLDER TARBALL...
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const [given, ...tarballs] = process.argv.slice(2);
const folder = given && path.resolve(given);
if (!given || tarballs.length === 0) {
  console.error('usage: bench.mjs FOLDER TARBALL...');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');
fs.rmSync(folder, { recursive: true, force: true });

// w1 as gen_workloads.py writes it. It has a conflict and a key in the wrong group, which dravik-args
// refuses by default; w1-clean is w1 without them, for the conversions that dravik-args accepts.
const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const w1 = execFileSync(python, ['-c', [
  'import json, sys',
  `sys.path.insert(0, ${JSON.stringify(path.join(source, 'bench'))})`,
  'from gen_workloads import W1',
  'sys.stdout.write(json.dumps(W1, indent=2))',
].join('\n')], { encoding: 'utf8' });
const clean = JSON.parse(w1);
delete clean.general.abort_on_error;
clean.video_selection.download_archive = clean.download.download_archive;
delete clean.download.download_archive;
const w1Clean = JSON.stringify(clean, null, 2);
console.log(`w1                ${Buffer.byteLength(w1)} bytes; w1-clean ${Buffer.byteLength(w1Clean)} bytes`);

// Each tarball installed into a folder of its own.
const builds = tarballs.map((tarball, i) => {
  const dir = path.join(folder, String(i));
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ private: true, name: 'bench' }));
  fs.writeFileSync(path.join(dir, 'empty.mjs'), 'export {};\n');
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--no-package-lock', path.resolve(tarball)], { cwd: dir, stdio: 'ignore' });
  const wasm = fs.readFileSync(path.join(dir, 'node_modules', 'dravik', 'dravik_wasm.wasm'));
  console.log(`[${i}] ${tarball}`);
  console.log(`    tarball ${fs.statSync(tarball).size} bytes; .wasm ${wasm.length} bytes, ${zlib.gzipSync(wasm, { level: 9 }).length} gzipped`);
  return { dir, dravik: createRequire(path.join(dir, 'package.json'))('dravik') };
});

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const range = (values) => `${median(values).toFixed(2)} (${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)})`;

// From import to the first result (toArgv of w1-clean, checked as by default), in a fresh process
// each time; the ES entry, the CommonJS one and the import of an empty module (what Node itself
// takes) in turns, and the builds in turns.
const probes = {
  'empty module': "const t0 = performance.now(); await import('./empty.mjs'); console.log(performance.now() - t0);",
  import: "const t0 = performance.now(); const { toArgv } = await import('dravik'); toArgv(process.argv[1]); console.log(performance.now() - t0);",
  require: "const t0 = performance.now(); const { toArgv } = require('dravik'); toArgv(process.argv[1]); console.log(performance.now() - t0);",
};
const times = builds.map(() => Object.fromEntries(Object.keys(probes).map((name) => [name, []])));
for (let i = 0; i < 21; ++i) {
  builds.forEach((build, b) => {
    for (const [name, code] of Object.entries(probes)) {
      const args = name === 'require' ? ['-e', code, w1Clean] : ['--input-type=module', '-e', code, w1Clean];
      const run = spawnSync(process.execPath, args, { cwd: build.dir, encoding: 'utf8' });
      if (run.status !== 0) throw new Error(run.stderr);
      times[b][name].push(Number(run.stdout.trim() || NaN));
    }
  });
}
console.log('\nimport to the first result, ms: median of 21 (min to max)');
times.forEach((t, b) => {
  for (const [name, values] of Object.entries(t)) console.log(`[${b}] ${name.padEnd(14)} ${range(values)}`);
});

// The conversions, in one process after a warm-up, each in batches taken in turns.
const object = JSON.parse(w1);
const cases = {
  'toArgv w1-clean (as dravik-args)': (d) => d.toArgv(w1Clean),
  'toArgv w1, lenient, not validated': (d) => d.toArgv(w1, { lenient: true, validate: false }),
  'toArgv w1 as an object, likewise': (d) => d.toArgv(object, { lenient: true, validate: false }),
  'check w1 (diagnostics, validation)': (d) => d.check(w1),
  'toFlags w1': (d) => d.toFlags(w1),
};
const batch = 200;
const samples = builds.map(() => Object.fromEntries(Object.keys(cases).map((name) => [name, []])));
for (let round = 0; round < 40; ++round) {
  for (const [name, run] of Object.entries(cases)) {
    builds.forEach((build, b) => {
      const t0 = process.hrtime.bigint();
      for (let i = 0; i < batch; ++i) run(build.dravik);
      if (round >= 5) samples[b][name].push(Number(process.hrtime.bigint() - t0) / batch / 1000);
    });
  }
}
console.log('\nper call, µs: median of 35 batches of 200 (min to max)');
for (const name of Object.keys(cases)) {
  samples.forEach((s, b) => console.log(`[${b}] ${name.padEnd(36)} ${range(s[name])}`));
}

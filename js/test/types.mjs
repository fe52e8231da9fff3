// SPDX-License-Identifier: MIT
// The TypeScript declarations in an editor's terms: tsc --noEmit accepts a correct use of the
// package installed from its tarball, and refuses a misspelled key and a value outside its list.
// TypeScript comes from the registry; without it the test is skipped.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [tarball, folder] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({ private: true, name: 'types-check' }));
const install = spawnSync('npm', ['install', '--no-audit', '--no-fund', '--no-package-lock', path.resolve(tarball), 'typescript@5'], {
  cwd: folder,
  encoding: 'utf8',
});
if (install.status !== 0) {
  console.log(`SKIPPED: TypeScript could not be installed:\n${install.stderr}`);
  process.exit(0);
}

const tsc = path.join(folder, 'node_modules', 'typescript', 'bin', 'tsc');
function compile(name) {
  fs.copyFileSync(path.join(here, 'types', name), path.join(folder, name));
  const args = [tsc, '--noEmit', '--strict', '--module', 'node16', '--moduleResolution', 'node16', name];
  return spawnSync(process.execPath, args, { cwd: folder, encoding: 'utf8' });
}

let failed = false;
const pass = compile('pass.ts');
if (pass.status !== 0) {
  console.error(`pass.ts does not compile:\n${pass.stdout}${pass.stderr}`);
  failed = true;
}
const fail = compile('fail.ts');
const expected = [/fail\.ts\(5,[0-9]+\).*'force_ipv4'/, /fail\.ts\(6,[0-9]+\).*'"Force"'/];
if (fail.status === 0 || !expected.every((line) => line.test(fail.stdout))) {
  console.error(`fail.ts should be refused for both lines (status ${fail.status}):\n${fail.stdout}${fail.stderr}`);
  failed = true;
}
process.exit(failed ? 1 : 0);

// SPDX-License-Identifier: MIT
// Test fixture: a fresh folder with the package installed from its tarball, as a user installs it,
// and the test files beside it, so that they load the package by its name.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [tarball, folder] = process.argv.slice(2);
if (!tarball || !folder) {
  console.error('usage: install.mjs TARBALL FOLDER');
  process.exit(2);
}
fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({ private: true, name: 'consumer' }, null, 2));
execFileSync('npm', ['install', '--no-audit', '--no-fund', '--no-package-lock', path.resolve(tarball)], {
  cwd: folder,
  stdio: 'inherit',
});
const here = path.dirname(fileURLToPath(import.meta.url));
for (const name of fs.readdirSync(here)) {
  if (/\.test\.[cm]js$/.test(name) || name === 'stand-in.mjs') fs.copyFileSync(path.join(here, name), path.join(folder, name));
}

// SPDX-License-Identifier: MIT
// Hostile words reach a program started with toArgv exactly: through child_process.spawn to a
// stand-in that echoes its arguments, and to yt-dlp's own option parser where it is installed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { toArgv } from 'dravik';

const source = process.env.DRAVIK_SOURCE_DIR;
const hostile = fs.readFileSync(path.join(source, 'tests', 'args', 'data', 'hostile.json'));
const standIn = path.join(path.dirname(fileURLToPath(import.meta.url)), 'stand-in.mjs');

test('hostile words round-trip through spawn', () => {
  const argv = toArgv(hostile);
  assert.ok(argv.length > 100);
  const run = spawnSync(process.execPath, [standIn, ...argv], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(JSON.parse(run.stdout), argv);
});

const python = '/usr/bin/python3';
const hasYtDlp = fs.existsSync(python) && spawnSync(python, ['-c', 'import yt_dlp']).status === 0;

test('yt-dlp\'s option parser takes the hostile words as they are', { skip: hasYtDlp ? false : 'no yt_dlp for /usr/bin/python3' }, () => {
  const argv = toArgv(hostile);
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'dravik-')), 'args');
  const run = spawnSync(python, [path.join(source, 'tests', 'args', 'fake_yt_dlp.py'), ...argv], {
    env: { ...process.env, FAKE_YT_DLP_OUT: out },
    encoding: 'utf8',
  });
  assert.equal(run.status, 0, run.stderr);
  const seen = fs.readFileSync(out, 'utf8').split('\0');
  assert.equal(seen.pop(), '');
  assert.deepEqual(seen, argv);
});

const ytDlp = '/usr/bin/yt-dlp';

test('yt-dlp writes the file the configured output template names', { skip: fs.existsSync(ytDlp) ? false : `no ${ytDlp}` }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dravik-'));
  fs.mkdirSync(path.join(dir, 'media'));
  fs.writeFileSync(path.join(dir, 'media', 'clip.mp4'), Buffer.alloc(4096, 1));
  const config = {
    general: { ignore_config: true },
    network: { enable_file_urls: true },
    filesystem: { output: "downloads/%(title)s [%(id)s] it's \"done\" & 100%%.%(ext)s" },
    verbosity_simulation: { quiet: true },
  };
  const run = spawnSync(ytDlp, [...toArgv(config), `file://${dir}/media/clip.mp4`], { cwd: dir, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(fs.readdirSync(path.join(dir, 'downloads')), ['clip [clip] it\'s "done" & 100%.mp4']);
});

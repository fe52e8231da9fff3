// SPDX-License-Identifier: MIT
// The ES module entry: the CommonJS one, so that both share one module instance and one DravikError.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const dravik = require('./index.js');

export const { toArgv, toFlags, check, validate, DravikError } = dravik;
export default dravik;

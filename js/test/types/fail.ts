// SPDX-License-Identifier: MIT
// Must not compile: a misspelled key, and a value of the wrong kind.
import { toArgv } from 'dravik';

toArgv({ network: { force_ipv4: true } });
toArgv({ post_processing: { fixup: 'Force' } });

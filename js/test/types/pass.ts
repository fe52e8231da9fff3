// SPDX-License-Identifier: MIT
// Must compile: every kind of member, and the results' types.
import { toArgv, toFlags, check, validate, DravikError, type FlagConfig, type FlagRecord } from 'dravik';

const config: FlagConfig = {
  $schema: 'dravik-config.strict.schema.json',
  general: { no_update: true, config_locations: ['a.conf', null], default_search: null },
  network: { force_ipv_4: true, socket_timeout: 12.5 },
  video_selection: { playlist_start: 3 },
  verbosity_simulation: { print_to_file: [{ template: '%(title)s', file: 'titles.txt' }, null] },
  post_processing: { fixup: 'detect_or_warn', concat_playlist: 'never', replace_in_metadata: [{ fields: 'title', regex: '_' }] },
  extractor: null,
};
const argv: string[] = toArgv(config, { lenient: false, validate: true });
const fromText: string[] = toArgv('{"general": {"no_update": true}}');
const fromBytes: string[] = toArgv(new Uint8Array([123, 125]));
const records: FlagRecord[] = toFlags(config).flags;
const ok: boolean = check(config).ok && validate(config).ok;
try {
  toArgv(config);
} catch (error) {
  if (error instanceof DravikError) console.log(error.diagnostics[0]?.line, error.diagnostics[0]?.suggestion);
}
console.log(argv, fromText, fromBytes, records, ok);

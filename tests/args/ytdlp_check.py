# SPDX-License-Identifier: MIT
"""Reads a configuration file written by dravik-args back the ways yt-dlp does.

    ytdlp_check.py CONFIG EXPECTED [--options]

EXPECTED holds the argument vector that CONFIG stands for, each argument followed by a NUL byte.
Checks that yt-dlp's configuration reader returns exactly that vector. With --options, also that
yt-dlp's option parser, given CONFIG through --config-locations, sets every option as it does
when given the vector on its command line, and that yt-dlp's own checks of the options (all of
parse_options, which opens no connection) accept them.

Exit status 0 when everything holds, 1 when something differs (said on standard error), 2 for a
refusal by yt-dlp, 77 when this interpreter has no yt-dlp.
"""
import sys

try:
    import yt_dlp
    from yt_dlp.options import parseOpts
    from yt_dlp.utils import Config
except ImportError:
    sys.exit(77)


def main():
    config, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, 'rb') as f:
        data = f.read()
    expected = [word.decode('utf-8') for word in data.split(b'\0')[:-1]]

    read = Config.read_file(config, default=None)
    if read != expected:
        print(f'the configuration reader gives\n  {read!r}\ninstead of\n  {expected!r}', file=sys.stderr)
        return 1
    if '--options' not in sys.argv[3:]:
        return 0

    from_file = parseOpts(['--ignore-config', '--config-locations', config, 'URL'])
    direct = parseOpts(expected + ['--ignore-config', 'URL'])
    file_options, direct_options = dict(vars(from_file[1])), dict(vars(direct[1]))
    # The only difference there must be: one run named the file.
    file_options.pop('config_locations')
    direct_options.pop('config_locations')
    for key in sorted(set(file_options) | set(direct_options)):
        if file_options.get(key) != direct_options.get(key):
            print(f'option {key}: {file_options.get(key)!r} from the file, {direct_options.get(key)!r} '
                  'from the command line', file=sys.stderr)
            return 1
    if from_file[2] != direct[2]:
        print(f'URLs {from_file[2]!r} from the file, {direct[2]!r} from the command line', file=sys.stderr)
        return 1

    yt_dlp.parse_options(['--ignore-config', '--config-locations', config, 'URL'])
    return 0


sys.exit(main())

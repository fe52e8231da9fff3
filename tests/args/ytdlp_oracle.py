# SPDX-License-Identifier: MIT
"""Compares dravik-args's checks of values with yt-dlp's own option parser.

    ytdlp_oracle.py DRAVIK_ARGS OPTIONS_DEF OPTIONS_MD

For every member whose flag yt-dlp knows and whose value is a string or a number (and for the
pairs of members that yt-dlp checks together), makes configurations with values that yt-dlp takes
and values it refuses, and compares dravik-args on each (refused: status 1 and an error naming the
member) with yt_dlp.parse_options on the arguments that `dravik-args -f json --no-validate` gives.

Prints the two figures: false refusals (dravik-args refuses what yt-dlp takes) and misses (yt-dlp
refuses what dravik-args lets through). Fails on any false refusal, and on a miss of a member that
the reference (OPTIONS_MD) does not list as not judged before yt-dlp runs. Exit status 77 when this
interpreter has no yt-dlp (Debian package yt-dlp).
"""
import concurrent.futures
import contextlib
import getpass
import io
import json
import os
import re
import subprocess
import sys
import tempfile

try:
    import yt_dlp
    from yt_dlp.options import create_parser
except ImportError:
    print('skipped: yt_dlp cannot be imported by this interpreter (Debian package yt-dlp)')
    sys.exit(77)

# yt-dlp asks on the terminal for a password given a username alone; the answer does not matter.
getpass.getpass = lambda *args, **kwargs: ''

DIGITS = '\u0661\u0660'    # Arabic-Indic 10
WIDE = '\uff11\uff10'      # fullwidth 10
DEVANAGARI = '\u0967\u0966'
HUGE = '9' * 400
LIMIT_OK = '1' * 4300      # int() reads at most 4300 digits
LIMIT_BAD = '1' * 4301

# Values worth trying on every string member.
COMMON = ['', ' ', 'abc', '0', '1', '-1', '10', '+1_0', ' +1_0 ', '1__0', '_1', DIGITS, WIDE, '1.5', '1e3', 'inf',
          'infinite', 'nan', '-inf', HUGE, 'x:y', '%(', '%(title)s', 'mp4', '10M', '20230304', 'today', '1:00-2:00',
          'US', 'firefox', '1,2,3', 'a b', '\n', 'caf\u00e9', '-', ':', ',', '"', "'", '\\', '\t', '*', '+']

FAMILIES = {
    'retries': ['inf', 'infinite', 'Inf', 'INFINITE', ' inf', '10', '-5', '0', '+1_0', ' 1_000 ', '1__0', '1_', '_1',
                DIGITS, WIDE, DEVANAGARI, '\u00b2', '1.0', '1e3', LIMIT_OK, LIMIT_BAD, '1_' * 4299 + '1',
                '\u3000 7\u2003', '\x1c5\x1f', '0x10', '\t10\n', '+', '-', '', '٣_٤'],
    'bytes': ['0', '50', '50K', '50k', '4.2M', '4.2m', '4,2M', '.5M', '5.M', '5 K', '5\u3000K', '5K ', ' 5K', '5KB',
              '5KiB', '5B', '1Y', '1y', '1Z', '1X', DIGITS + 'K', DIGITS + '.' + DIGITS + 'M', '-5', '+5', '1e3',
              HUGE, '1' * 308, '1' * 309, '1' * 300 + 'Y', '1' * 290 + 'Y', '1_0', '', ' ', 'K', 'inf', '5\nK', '5K\n'],
    'date': ['20230304', '20240229', '20230229', '20231231', '20231301', '20230001', '20230100', '20230132',
             '20230431', '00000101', '00010101', '99991231', DIGITS * 4, '2023' + '\u0660\u0661' + '01',
             '\u0662\u0660\u0662\u0663' + '0304', '2023030' + '\u0664', '202303' + '\u0660' + '4', '2023-03-04',
             '2023030', '202303041', 'now', 'today', 'yesterday', 'Today', 'today-1day', 'today-2days',
             'today-1week', 'now-3weeks', 'yesterday-2months', 'today-1year', 'today-10years', 'today+1day',
             'today-1dayss', 'today-day', 'today-' + DIGITS + 'days', 'today-1000years', 'today-3000years',
             'today-999999999days', 'today-1000000000days', 'today-142857142weeks', 'today-150000000weeks',
             'today-24000months', 'today-30000months', 'today-' + LIMIT_BAD + 'days', ' today', 'today ', '', 'tomorrow'],
    'duration': ['0', '10', '1:30', '1:30:00', '1:02:03:04', '1:2:3:4:5', '1:2:3:45:67', '1:123', '123:45', '1.5',
                 '1:30.5', '1:30:5', '10Z', '10z', '1h', '1h30m', '1 h 30 min', '2 hours', '3 minutes', '1.5 hours',
                 '1.5.5 hours', '. hours', '2 mins.', '1d', 'P1DT2H', 'PT1H', 'P1Y2M3W4DT5H6M7S', 'P1M', '1m',
                 '1month', '1y', 'T', 'Z', 'PT', 'P', '1s', '1.5s', '1.5 seconds', '2 secs', '1ſ', '30-600', '600-30',
                 '1:00-1h', '-5', '5-', '1-2-3', 'abc', '', ' ', ' 10 ', DIGITS, '1\u3000h', '1H30M', '1,2', 'inf',
                 '1 day, 2 hours', '10 s Z', HUGE, HUGE + '-1', '1-' + HUGE],
    'playlist_items': ['1', '1,2,3', '1-3', '1:3', '1:3:2', '::2', '-3:', '1:inf', '1:infinite', '1-inf', '5:1:-1',
                       '1:3:0', '1:3:+0', '1:3:' + '0' * 5, '1:3:' + DIGITS[1], '1,,2', ',1', '1,', '', 'abc',
                       '1.5', 'inf', '-', ':', '--5', '+5', DIGITS, '1:2:3:4', ' 1', '1 ', LIMIT_BAD,
                       LIMIT_BAD + ':', '1:' + LIMIT_BAD, '1:2:' + LIMIT_BAD, '1::'],
    'keyed': ['Referer:x', 'X-A_b:', 'a b:c', 'nocolon', 'k:v\nw', '\u00e9t\u00e9:x', '\u2026:x', '\u0661:x',
              '\u00df-\u00e9:v', '\u3000:x', 'youtube:player_client=web', ':x', '-:x', '_:x'],
    'audio_format': ['best', 'mp3', '\u00e9>mp3', '\u2026>mp3', '\u0661\u0662>mp3', '\u00b2>mp3', 'aac/mp3', 'webm>mp3', ' webm > mp3 / best ', 'mp4', 'MP3', 'mp3/', '/mp3',
                     '>mp3', 'a b>mp3', 'x>y>mp3', 'caf\u00e9>mp3', '', 'mp3\n', 'mp3 ', 'wav/flac/alac'],
    'video_format': ['mp4', 'mkv/webm', 'webm>mp4/mkv', 'aac>m4a', 'gif', 'MP4', 'mp5', 'mp4/', ' mp4 ', '',
                     'mp4>mp4', 'mp4>mp4>mp4', 'mp4/mkv/mov/avi'],
    'thumb_format': ['jpg', 'png', 'webp', 'webp>jpg/png', 'gif', 'jpeg', 'JPG', '', 'png/'],
    'merge_format': ['mp4', 'mkv/mp4', 'mp4xyz', 'webm/', ' mp4', 'MP4', 'ogg', '', 'avi', 'mp'],
    'subs_format': ['srt', 'vtt', 'ass', 'lrc', 'SRT', 'srt ', 'best', '', 'ssa'],
    'audio_quality': ['5', '0', '10', '128K', '128k', 'k-1k', '-1', '-0.5', '-0.99', '-1.0', '-inf', '-1e400',
                      'nan', '-' + HUGE, '', 'abc', '-1' + 'K', ' -2 ', '-' + DIGITS, '-1_0'],
    'cookies': ['firefox', 'Firefox', 'CHROME', 'chrome+kwallet', 'chrome+KWallet', 'chrome + kwallet',
                'chrome+kwallet ', 'chrome+gnomekeyring:Profile 1', 'chrome:Profile 1::cont', 'firefox::cont',
                'firefox:', 'firefox::', 'firefox:::', 'firefox: :', 'firefox:  ', 'firefox:\nx', 'firefox:x\n',
                'firefox::\nx', 'firefox:\n:x', 'firefox:p::\nc', 'firefox:p\n::c', 'edge+', 'edge+ ', 'edge+  ',
                'edge+foo', 'chrome+baſictext', 'chrome+basıctext', 'firefox ', ' firefox', 'firefox+', 'brave:p:q',
                'opera:p::c::d', 'netscape', '', ':p', '+kwallet', 'safari:\u3000p', 'vivaldi:p \u3000::c'],
    'geo': ['US', 'us', 'XX', '1.2.3.4/8', '1.2.3.4/32', '1.2.3.4/33', '1.2.3.4/-1', '1.2.3.4/' + DIGITS,
            '1.2.3.4/ 8 ', '1.2.3.4/1_0', '1.2.3.4', '1.2.3/8', '1/8', '0x7f.1/8', '256.1.1.1/8', '1.2.3.4 x/8',
            '1.2.3.4/8/8', '/8', 'abc', 'USA', '', 'U', '\u00e9\u00e9', '1.2.3.4/' + LIMIT_BAD],
    'sets_compat': ['all', 'youtube-dl', '-multistreams', 'filename,format-sort', 'FILENAME', ' filename ', 'all,-2021',
                    'nope', '', 'filename,', '- filename', '--filename', '2022'],
    'sets_sponsor': ['all', 'default', 'sponsor,intro', '-sponsor', 'all,-filler', 'chapter', 'poi_highlight',
                     'SPONSOR', 'nope', '', 'sponsor,'],
    'format_sort': ['res', 'res:720', '+size,res~1080', 'res,,size', ' res , +fps ', 'res:', 'res:a b', '+', '++res',
                    'res-1', 'a b', 'caf\u00e9', 'r\u00e9s', 'res:\u00e9', '', ' ', 'res:1\nx', 'res\n,fps', DIGITS],
    'mso': ['Comcast_SSO', 'Verizon', 'DTV', 'comcast_sso', 'nope', '', 'Comcast_SSO '],
    'template': ['%(title)s', '%(title)s.%(ext)s', '%', '%%', '%%%', '%s', '%d', '%(', '%(title', '%(title)',
                 '%(title)x', '%(title)q', '%(title)l', '%(title)hl', '%(title)y', '%(a(b)c)s', '%(a(b)l)s', '%(a(b)',
                 '%(title)5.3s', '%(title)*s', '%(title).*s', '%(title)\u0663s', '%()s', '%()', '%()%', '%(title)%',
                 '%5(title)s', '%-%', '100%', '%(title)' + '9' * 20 + 's', '$HOME/%(', '~/%(', '%(title)s$', '%%(',
                 'thumbnail:%(title)s', 'thumbnail:%(', 'THUMBNAIL:%(', 'pl_video:%(title)s', 'chapter,link:%(',
                 'video:%(', 'after_move:%(filepath)s', 'download-title:%(', 'download:%(progress)s',
                 'postprocess-title:x', 'x:%(', '%(title,id)s', '%(title|Unknown)s', '%(upload_date>%Y-%m-%d)s',
                 '%(x)j', '%(x)#l', '%(x)+.3d', '%(x)  5d', '%(x)r', '%(x)a', '%(x)c', '%(x).5', '%(x)5.',
                 '%(x)5.s', '%.(x)s', '%(x)hhs', '%(x)Ls', 'video:%(x)s\n', 'video:%(\nx'],
    'metadata': ['title:%(artist)s - %(title)s', 'title:(?P<x>.+)', ':x', 'x', 'x:', 'video:title:x', 'video:x',
                 '%(title)s:x', '%(:x', 'a\\:b:c', 'a\\:b', '$x%(:y', 'title\n:x', 'ti tle:x', 'pre_process:title:(',
                 'title:', 'title::', 'VIDEO:%(:x', '%(title)q:x', '%(title)y:x', '\\::x'],
    'shell_args': ['"', "a'b", 'x:"', 'a\\', 'ffmpeg:-a "b c"', "x:a'b'c", 'a\\\\', 'ffmpeg_i1:"a\\"', '"a\\"b"',
                   "'a\\'", '"a\\', 'aria2c:-x 4', 'x+y:-a', 'ffmpeg:a"b"c', '\'\'', '""', 'a\nb', '"\n"'],
    'retry_sleep': ['1', '1.5', 'linear=1', 'linear=1:10', 'linear=1::2', 'exp=1:20:2', 'exp=1:20', 'fragment:exp=1:20',
                    'http,fragment:2', 'HTTP:2', 'extractor:', 'file_access:1', 'linear=', 'lin=1', '1:', '1::',
                    '1:2:3:4', 'x', '', ' ', ' 1 ', DIGITS, DIGITS + '.' + DIGITS, '1.', '.5', 'httpx:1',
                    'http,x:1', 'fragment:1\n', 'fragment:1\nx', 'fragment:x'],
}

FAMILY_OF = {
    'download.retries': 'retries', 'download.file_access_retries': 'retries', 'download.fragment_retries': 'retries',
    'extractor.extractor_retries': 'retries',
    'download.limit_rate': 'bytes', 'download.throttled_rate': 'bytes', 'download.buffer_size': 'bytes',
    'download.http_chunk_size': 'bytes', 'video_selection.min_filesize': 'bytes', 'video_selection.max_filesize': 'bytes',
    'video_selection.date': 'date', 'video_selection.datebefore': 'date', 'video_selection.dateafter': 'date',
    'general.wait_for_video': 'duration', 'video_selection.playlist_items': 'playlist_items',
    'post_processing.audio_format': 'audio_format', 'post_processing.remux_video': 'video_format',
    'post_processing.recode_video': 'video_format', 'post_processing.convert_thumbnails': 'thumb_format',
    'video_format.merge_output_format': 'merge_format', 'post_processing.convert_subs': 'subs_format',
    'post_processing.audio_quality': 'audio_quality', 'filesystem.cookies_from_browser': 'cookies',
    'geo_restriction.geo_bypass_country': 'geo', 'geo_restriction.geo_bypass_ip_block': 'geo',
    'general.compat_options': 'sets_compat', 'sponsor_block.sponsorblock_mark': 'sets_sponsor',
    'sponsor_block.sponsorblock_remove': 'sets_sponsor', 'video_format.format_sort': 'format_sort',
    'authentication.ap_mso': 'mso', 'download.retry_sleep': 'retry_sleep',
    'post_processing.parse_metadata': 'metadata', 'download.downloader_args': 'shell_args',
    'post_processing.postprocessor_args': 'shell_args', 'workarounds.add_headers': 'keyed',
    'extractor.extractor_args': 'keyed', 'filesystem.output': 'template', 'verbosity_simulation.print': 'template',
    'verbosity_simulation.progress_template': 'template', 'sponsor_block.sponsorblock_chapter_title': 'template',
}

INTS = [0, 1, -1, 2, -2, 10, 2 ** 63 - 1, -2 ** 63]
FLOATS = [0, -0.0, 0.5, -0.5, -1, 1.5, 100, 1e308, -1e-300]

# Pairs that yt-dlp checks together: (configuration, members that may be named).
PAIRS = [
    ({'video_selection': {'playlist_start': s, 'playlist_end': e}}, ['video_selection.playlist_end', 'video_selection.playlist_start'])
    for s, e in [(1, 1), (2, 1), (5, 10), (5, -1), (5, -2), (1, 0), (3, 3)]
] + [
    ({'workarounds': {k: v for k, v in (('sleep_interval', a), ('max_sleep_interval', b)) if v is not None}},
     ['workarounds.max_sleep_interval', 'workarounds.sleep_interval'])
    for a, b in [(1, 2), (2, 1), (2, 2), (None, 3), (0, 0), (1.5, 1.25), (0, -1)]
] + [
    ({'authentication': auth}, ['authentication.password', 'authentication.username', 'authentication.netrc',
                                'authentication.ap_password', 'authentication.ap_username'])
    for auth in [{'username': 'u', 'password': 'p'}, {'password': 'p'}, {'password': ''}, {'username': 'u'},
                 {'ap_username': 'u', 'ap_password': 'p'}, {'ap_password': 'p'}, {'netrc': True, 'username': 'u'},
                 {'netrc': True, 'password': 'p', 'username': 'u'}, {'netrc': True}, {'netrc': False, 'username': 'u', 'password': 'p'}]
] + [
    ({'video_selection': {k: v for k, v in (('date', d), ('dateafter', a), ('datebefore', b)) if v is not None}},
     ['video_selection.dateafter', 'video_selection.datebefore', 'video_selection.date'])
    for d, a, b in [(None, '20230101', '20231231'), (None, '20231231', '20230101'), (None, '20230101', '20230101'),
                    (None, 'today', 'yesterday'), (None, 'yesterday', 'today'), (None, 'today-1month', 'today-30days'),
                    ('20230101', 'bad', 'bad'), ('', 'bad', '20230101'), ('', '20231231', '20230101'),
                    ('20230101', '20231231', '20230101'), (None, '20230229', '20230101'), (None, 'bad', None)]
] + [
    ({'download': {'retry_sleep': sleep}}, ['download.retry_sleep'])
    for sleep in [['http:x', 'http:1'], ['http:1', 'http:x'], ['x', '2'], ['fragment:x', 'http:1'], ['fragment:x', ''],
                  ['fragment:x', 'fragment:'], ['http,fragment:x', 'fragment:1'], ['http,fragment:x', 'fragment:1', 'http:2']]
]


def read_members(options_def):
    members = []
    group_keys = {}
    with open(options_def, encoding='utf-8') as f:
        for line in f:
            g = re.match(r'DRAVIK_GROUP\((\w+), "(\w+)", \d+\)', line)
            if g:
                group_keys[g.group(1)] = g.group(2)
            m = re.match(r'DRAVIK_MEMBER\((\w+), (\w+), "(\w+)", (\w+), "([^"]+)", "([^"]+)"\)', line)
            if m:
                group, _, key, kind, flag, _ = m.groups()
                members.append((f'{group_keys[group]}.{key}', kind, flag))
    return members


def read_unjudged(options_md):
    """The members the reference lists as not judged before yt-dlp runs."""
    unjudged = set()
    with open(options_md, encoding='utf-8') as f:
        text = f.read()
    section = text.split('## Values yt-dlp refuses', 1)
    if len(section) == 2:
        part = section[1].split('\n## ', 1)[0]
        for m in re.finditer(r'^\| `([a-z_]+\.[a-z_0-9]+)` \|[^|\n]*\| ([^|\n]+) \|$', part, re.M):
            if m.group(2).strip() not in ('', '—'):
                unjudged.add(m.group(1))
    return unjudged


def cases(members):
    parser = create_parser()
    out = []
    for path, kind, flag in members:
        if not parser.has_option(flag):
            continue  # a flag of a later yt-dlp
        group, key = path.split('.')
        if kind in ('String', 'StringList'):
            # A member with a rule also meets the near misses of every other rule.
            family = FAMILIES.get(FAMILY_OF.get(path))
            values = list(dict.fromkeys(COMMON + (family + [v for f in FAMILIES.values() for v in f[::3]] if family else [])))
            for v in values:
                out.append(({group: {key: [v] if kind == 'StringList' else v}}, [path]))
        elif kind == 'Int':
            out += [({group: {key: v}}, [path]) for v in INTS]
        elif kind == 'Float':
            out += [({group: {key: v}}, [path]) for v in FLOATS]
        elif kind == 'PrintToFileList':
            for t, f in [('%(title)s', 'out.txt'), ('', 'f'), ('x', ''), ('%(', 'f'), ('video:%(id)s', 'f'), ('t', '%('),
                         ('playlist:%(title)l', '%(id)q.txt'), ('x:%(', 'f'), ('%%', '%'), ('t', '$HOME/%(')]:
                out.append(({group: {key: [{'template': t, 'file': f}]}}, [path]))
        elif kind == 'ReplaceInMetadataList':
            for r in [('title', 'a', 'b'), ('title', '(', 'b'), ('', 'a', 'b'), ('title,x', 'a', '\\1')]:
                out.append(({group: {key: [dict(zip(('fields', 'regex', 'replace'), r))]}}, [path]))
    return out + PAIRS


def ytdlp_refuses(argv):
    sink = io.StringIO()
    try:
        with contextlib.redirect_stdout(sink), contextlib.redirect_stderr(sink):
            yt_dlp.parse_options(['--ignore-config', *argv])
    except BaseException:  # optparse's errors, SystemExit, and what escapes validate_options
        return True
    return False


def run_dravik(dravik_args, config, workdir, index):
    path = os.path.join(workdir, f'case{index}.json')
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(config, f, ensure_ascii=False)
    checked = subprocess.run([dravik_args, path], capture_output=True)
    printed = subprocess.run([dravik_args, '-f', 'json', '--no-validate', path], capture_output=True)
    if printed.returncode != 0:
        raise RuntimeError(f'dravik-args --no-validate failed on {config}: {printed.stderr.decode(errors="replace")}')
    return checked.returncode, checked.stderr.decode('utf-8', errors='replace'), json.loads(printed.stdout)


def main():
    dravik_args, options_def, options_md = sys.argv[1:4]
    unjudged = read_unjudged(options_md)
    all_cases = cases(read_members(options_def))
    with tempfile.TemporaryDirectory() as workdir, concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda ic: run_dravik(dravik_args, ic[1][0], workdir, ic[0]), enumerate(all_cases)))
    false_refusals, misses, excused, wrong = [], [], [], []
    for (config, paths), (status, stderr, argv) in zip(all_cases, results):
        refused_by_ytdlp = ytdlp_refuses(argv)
        named = [p for p in paths if re.search(re.escape(p) + r'\b', stderr)]
        if status not in (0, 1) or (status == 1 and not named):
            wrong.append((config, status, stderr))
            continue
        refused_by_dravik = status == 1
        if refused_by_dravik and not refused_by_ytdlp:
            false_refusals.append((config, stderr))
        elif refused_by_ytdlp and not refused_by_dravik:
            if any(p in unjudged for p in paths):
                excused.append(next(p for p in paths if p in unjudged))
            else:
                misses.append(config)
    short = lambda c: json.dumps(c, ensure_ascii=False)[:160]
    for config, stderr in false_refusals:
        print(f'false refusal: {short(config)}\n    {stderr.strip()[:300]}')
    for config in misses:
        print(f'miss: {short(config)}')
    for config, status, stderr in wrong:
        print(f'unexpected: {short(config)}: status {status}: {stderr.strip()[:300]}')
    if excused:
        counts = {p: excused.count(p) for p in dict.fromkeys(excused)}
        print('misses not judged before yt-dlp runs: ' + ', '.join(f'{p} {n}' for p, n in counts.items()))
    print(f'{len(all_cases)} cases; false refusals: {len(false_refusals)}; misses: {len(misses) + len(excused)} '
          f'({len(excused)} of members not judged before yt-dlp runs, {len(misses)} others)')
    return 1 if false_refusals or misses or wrong else 0


if __name__ == '__main__':
    sys.exit(main())

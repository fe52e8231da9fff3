# SPDX-License-Identifier: MIT
"""Stands in for yt-dlp in the tests of the documented recipes.

Takes its command line as yt-dlp 2023.03.04 does, with yt-dlp's own code: every file named by
--config-locations is read by yt-dlp's configuration reader, and the whole must pass yt-dlp's
option parser. Writes the argument vector that yt-dlp would act on (the files' arguments, then
the command line), each argument followed by a NUL byte, to the file named by $FAKE_YT_DLP_OUT.
"""
import os
import sys

from yt_dlp.options import create_parser
from yt_dlp.utils import Config

root = Config(create_parser())
root.append_config(sys.argv[1:], label='Command-line')
args = list(root.all_args)
root.parse_args()
with open(os.environ['FAKE_YT_DLP_OUT'], 'wb') as out:
    for arg in args:
        out.write(arg.encode('utf-8') + b'\0')

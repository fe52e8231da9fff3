# SPDX-License-Identifier: MIT
# fish completion for dravik-args: options, the three formats, and file names.

complete -c dravik-args -s f -l format -x -d 'Output format' -a "config\t'One flag per line, a yt-dlp configuration file'
nul\t'Every argument followed by a NUL byte'
json\t'One JSON array of strings'"
complete -c dravik-args -l strict -d 'Treat unknown keys as errors'
complete -c dravik-args -l no-validate -d 'Print the arguments even when members conflict'
complete -c dravik-args -s h -l help -d 'Display help and exit'
complete -c dravik-args -l version -d 'Output version information and exit'

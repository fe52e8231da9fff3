# SPDX-License-Identifier: MIT
# fish completion for dravik-args: options, the three formats, and file names.

complete -c dravik-args -s f -l format -x -d 'Output format' -a "config\t'One flag per line, a yt-dlp configuration file'
nul\t'Every argument followed by a NUL byte'
json\t'One JSON array of strings'"
complete -c dravik-args -l lenient -d 'Report keys that do nothing, and bytes that are not UTF-8, as warnings, not errors'
complete -c dravik-args -l strict -d 'Report keys that do nothing as errors, as without --lenient'
complete -c dravik-args -l no-validate -d 'Print the arguments even when members conflict or yt-dlp would refuse a value'
complete -c dravik-args -l run -d 'Once the configuration passes, replace this program with yt-dlp given its arguments and the words after FILE'
complete -c dravik-args -l program -x -a '(__fish_complete_command)' -d 'With --run, run PROGRAM instead of yt-dlp'
complete -c dravik-args -s h -l help -d 'Display help and exit'
complete -c dravik-args -l version -d 'Output version information and exit'

# The shells that `dravik completion` writes scripts for, in the order of its subcommands. Each
# has a script template dravik.<ext>.in, where @REQUEST_COMMAND@ stands for the request command the
# script calls, and <shell>.help, the subcommand's long description (how to load the script).
#
# For each shell:
#   _TEMPLATE   the script template in this directory
#   _FILE       the name the installed script has
#   _DIR        the folder it is installed in, under the data directory
#   _USR_DIR    the folder instead when installing under /usr, where it differs
#   _CHECK      a command that checks the script's syntax (the script's path follows), if any
set(DRAVIK_COMPLETION_SHELLS bash zsh fish powershell)

set(DRAVIK_COMPLETION_bash_TEMPLATE dravik.bash.in)
set(DRAVIK_COMPLETION_bash_FILE dravik)
set(DRAVIK_COMPLETION_bash_DIR bash-completion/completions)
# SC1007: `local cur= cword=0` means the empty value. SC2088: the tilde is matched, not expanded.
set(DRAVIK_COMPLETION_bash_CHECK shellcheck --shell=bash --exclude=SC1007,SC2088)

set(DRAVIK_COMPLETION_zsh_TEMPLATE dravik.zsh.in)
set(DRAVIK_COMPLETION_zsh_FILE _dravik)
set(DRAVIK_COMPLETION_zsh_DIR zsh/site-functions)
# Debian's zsh has vendor-completions on its function path and not site-functions.
set(DRAVIK_COMPLETION_zsh_USR_DIR zsh/vendor-completions)
set(DRAVIK_COMPLETION_zsh_CHECK zsh -n)

set(DRAVIK_COMPLETION_fish_TEMPLATE dravik.fish.in)
set(DRAVIK_COMPLETION_fish_FILE dravik.fish)
set(DRAVIK_COMPLETION_fish_DIR fish/vendor_completions.d)
set(DRAVIK_COMPLETION_fish_CHECK fish --no-execute)

# PowerShell has no folder it loads completions from by itself; users dot-source the file from
# their profile.
set(DRAVIK_COMPLETION_powershell_TEMPLATE dravik.ps1.in)
set(DRAVIK_COMPLETION_powershell_FILE dravik.ps1)
set(DRAVIK_COMPLETION_powershell_DIR dravik)

# What the installed scripts call: the request command with descriptions.
set(DRAVIK_COMPLETION_REQUEST __complete)

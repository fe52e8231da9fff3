# SPDX-License-Identifier: MIT
# Completes command lines in a real interactive zsh, driven through a pseudo-terminal, with a
# generated zsh completion script. Run with `zsh -f`:
#
#   zsh_complete.zsh MODE SCRIPT LINE...
#
# MODE says how the script is loaded:
#   fpath          installed as _dravik in a directory of $fpath, found by compinit
#   source         sourced after compinit
#   source-early   sourced before compinit has run
#   installed      SCRIPT is the root of a staged installation into /usr: zsh keeps its own
#                  function path, each directory of it looked up under that root first, and runs
#                  the staged programs
# Each LINE is typed followed by TAB. For each, prints the completion listing that zsh shows, one
# "list=TEXT" line per line of it, then "buffer=TEXT" with the command line after the TAB.
# Exit status 2 means that the shell did not answer in time.

emulate -L zsh
setopt extended_glob
zmodload zsh/zpty zsh/zselect || exit 1

mode=$1 script=$2
shift 2

home=$(mktemp -d) || exit 1
trap 'zpty -d completion 2>/dev/null; rm -rf -- "$home"' EXIT
mkdir -p "$home/functions"
# compinit takes a good part of a second to scan the function path; its dump, kept in $HOME for
# the next run, makes that quick. Where the script is on the function path, it scans afresh.
dump=$HOME/.zcompdump-completion-test

{
    print -r -- 'PS1="%% "'
    print -r -- 'unsetopt prompt_cr prompt_sp'
    print -r -- 'unset zle_bracketed_paste'
    print -r -- 'stty cols 200 rows 100'
    case $mode in
        (fpath)
            cp -- "$script" "$home/functions/_dravik"
            print -r -- "fpath=(${(q)home}/functions \$fpath)"
            print -r -- 'autoload -Uz compinit && compinit -u -D' ;;
        (source)
            print -r -- "autoload -Uz compinit && compinit -u -d ${(q)dump}"
            print -r -- "source ${(q)script}" ;;
        (source-early)
            print -r -- "source ${(q)script}"
            print -r -- "autoload -Uz compinit && compinit -u -d ${(q)dump}" ;;
        (installed)
            print -r -- "fpath=(${(q)script}\${^fpath} \$fpath)"
            print -r -- "path=(${(q)script}/usr/bin \$path)"
            print -r -- 'autoload -Uz compinit && compinit -u -D' ;;
        (*)
            print -u2 "unknown mode $mode"; exit 1 ;;
    esac
    # A widget that shows the command line between markers and clears it for the next one.
    print -r -- '__show_buffer() { zle -I; print -r -- "<BUFFER>$BUFFER</BUFFER>"; BUFFER=""; }'
    print -r -- 'zle -N __show_buffer'
    print -r -- "bindkey '^X^B' __show_buffer"
    print -r -- "print -r -- '<READY>'"
} > "$home/.zshrc"

# Reads from the shell until the pattern shows up, or gives up after a few seconds.
read_until() {
    local pattern=$1 chunk
    integer deadline=$(( SECONDS + 10 ))
    answer=
    while (( SECONDS < deadline )); do
        if zpty -r -t completion chunk; then
            answer+=$chunk
            [[ $answer == $~pattern ]] && return 0
        else
            zselect -t 1  # a hundredth of a second
        fi
    done
    return 1
}

zpty -b completion "TERM=dumb ZDOTDIR=${(q)home} zsh -i" || exit 1
local answer line
local -a lines
integer i
# Keys are typed only once the prompt is out: zle has the terminal by then, so nothing is echoed
# by the terminal itself, as it would be when keys arrive early on a busy machine.
read_until '*<READY>*% *' || exit 2

for line in "$@"; do
    zpty -w -n completion "$line"$'\t\C-x\C-b'
    # The widget's output, then the prompt for the next line.
    read_until '*</BUFFER>*% *' || exit 2
    answer=${answer//$'\r'/}
    answer=${answer//$'\a'/}
    lines=("${(@f)answer}")
    # The listing comes after the first line, zle's echo of the command line (its prompt came with
    # the previous answer), and before the marker line; zsh echoes the prompt and the command line
    # again below the listing.
    for (( i = 2; i <= $#lines; i++ )); do
        [[ $lines[i] == '<BUFFER>'* ]] && break
        [[ $lines[i] == '% '* || -z ${lines[i]// /} ]] && continue
        print -r -- "list=${lines[i]%%[[:space:]]#}"
    done
    if [[ $answer =~ '<BUFFER>(.*)</BUFFER>' ]]; then
        print -r -- "buffer=$match[1]"
    fi
done
exit 0

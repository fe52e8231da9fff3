# SPDX-License-Identifier: MIT
# bash completion for dravik-args: options, the three formats, programs for --program, and file names.
# Installed where bash-completion loads it on demand; or load it by hand with `source` in ~/.bashrc.

_dravik_args() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
    local i
    # After "--" every word is a file name; bash falls back to them on an empty reply.
    for (( i = 1; i < COMP_CWORD; i++ )); do
        [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=(); return; }
    done

    # bash splits --format=FORMAT into "--format", "=" and FORMAT, and right after the "=" that
    # is the word being completed.
    if [[ $cur == = && ( $prev == --format || $prev == --program ) ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
        [[ $prev == --format || $prev == --program ]] || prev=
    fi
    if [[ $prev == --program ]]; then
        mapfile -t COMPREPLY < <(compgen -c -- "$cur")
        return
    fi
    if [[ $prev == -f || $prev == --format ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'config nul json' -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f --format= --lenient --strict --no-validate --run --program= -h --help --version' -- "$cur")
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
        return
    fi
    COMPREPLY=()
}

complete -o default -F _dravik_args dravik-args

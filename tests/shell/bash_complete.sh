#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Completes one command line with a generated bash completion script, the way bash would on TAB.
#
#   bash_complete.sh SCRIPT LINE [COMP_TYPE]
#
# LINE is completed with the cursor at its end. With COMPLETION_WITH_PACKAGE=1 the bash-completion
# package is loaded first; exit status 77 means that it is not installed.
# Prints one "compopt ARGS" line for each compopt call of the script, then one "reply=ENTRY" line
# for each entry of COMPREPLY.

script=$1 line=$2 type=${3:-9}

if [[ ${COMPLETION_WITH_PACKAGE:-0} == 1 ]]; then
    found=
    for f in /usr/share/bash-completion/bash_completion /etc/bash_completion /usr/local/share/bash-completion/bash_completion; do
        if [[ -r $f ]]; then found=$f; break; fi
    done
    [[ -n $found ]] || exit 77
    # The package only initialises itself in an interactive-looking shell; its functions are what
    # the script uses.
    . "$found" || exit 1
    declare -F _get_comp_words_by_ref >/dev/null || exit 1
else
    unset -f _get_comp_words_by_ref
fi

# compopt only works inside a completion run started by readline; record the calls instead.
compopt() { echo "compopt $*"; }

. "$script" || exit 1

registration=$(complete -p dravik 2>/dev/null) || { echo "no completion registered for dravik" >&2; exit 1; }
func=${registration#*-F }
func=${func%% *}

# Split the line as bash does for COMP_WORDS: at blanks, and a run of ':' or '=' is a word of
# its own. A line that ends in a blank has an empty word under the cursor.
COMP_WORDS=()
rest=$line
while [[ -n $rest ]]; do
    if [[ $rest =~ ^[[:space:]]+ ]]; then
        rest=${rest:${#BASH_REMATCH[0]}}
        continue
    fi
    [[ $rest =~ ^([:=]+|[^[:space:]:=]+) ]]
    COMP_WORDS+=("${BASH_REMATCH[0]}")
    rest=${rest:${#BASH_REMATCH[0]}}
done
[[ $line =~ [[:space:]]$ ]] && COMP_WORDS+=("")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE=$line
COMP_POINT=${#line}
COMP_TYPE=$type
COMP_KEY=9

prev=
(( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
COMPREPLY=()
"$func" dravik "${COMP_WORDS[COMP_CWORD]}" "$prev"
for entry in "${COMPREPLY[@]}"; do
    echo "reply=$entry"
done

/*
 * Builds the text that hooks a program into the completion of bash, zsh, fish or PowerShell, and
 * the help that tells a user how to load it. A call looks up the row of its shell, then copies
 * that row's template into a new string while the fields are filled in. An unknown shell ends
 * early with an empty string. The tables are constant and the calls share no changing state, so
 * they can come in any order. All four scripts read one answer format and one set of directive
 * bits, so a change to either has to reach each of them.
 */
#include "cli/completion_scripts.hpp"

#include <array>
#include <initializer_list>
#include <utility>

#include "cli/command.hpp"

namespace dravik::cli {

namespace {

// The scripts are templates with three fields:
//   {{PROG}}  the command name the script completes, as the user types it;
//   {{ID}}    the same name made fit for shell function names;
//   {{REQ}}   the request command, __complete or __completeNoDesc.
// Every script asks the request command for the candidates of the word under the cursor and then
// acts on the directive line that ends the answer (see kDirective* in command.hpp).

constexpr std::string_view kBashScript =
    R"script(# Completion of {{PROG}} command lines for bash, from "{{PROG}} completion bash".
# Load it into the current shell with
#     source <({{PROG}} completion bash)
# It works with and without the bash-completion package.

# Without bash-completion: sets the caller's `words`, `cword` and `cur` to the words up to the
# cursor. bash splits words at the characters of COMP_WORDBREAKS, so "--name=value" or "a:b"
# arrive in several pieces; pieces that touch at ':' or '=' are joined again.
__{{ID}}_get_words() {
    local line=${COMP_LINE:0:COMP_POINT} w i glue pos=0 n
    words=()
    for (( i = 0; i <= COMP_CWORD; i++ )); do
        w=${COMP_WORDS[i]-}
        glue=1
        while (( pos < ${#line} )) && [[ ${line:pos:1} == [[:space:]] ]]; do
            pos=$(( pos + 1 ))
            glue=0
        done
        if (( i == COMP_CWORD )); then
            # Only the part before the cursor counts.
            w=${line:pos}
        elif [[ ${line:pos:${#w}} != "$w" ]]; then
            # The line does not hold the words as expected: take bash's split as it is.
            words=("${COMP_WORDS[@]:0:COMP_CWORD+1}")
            cword=$COMP_CWORD
            cur=${COMP_WORDS[COMP_CWORD]-}
            return 0
        fi
        n=${#words[@]}
        if (( n > 0 && glue )) && [[ $w == [:=]* || ${words[n-1]} == *[:=] ]]; then
            words[n-1]+=$w
        else
            words+=("$w")
        fi
        pos=$(( pos + ${#w} ))
    done
    cword=$(( ${#words[@]} - 1 ))
    cur=${words[cword]}
}

# compopt changes the options of the running completion; bash before 4.0 has none.
__{{ID}}_compopt() {
    type compopt >/dev/null 2>&1 && compopt "$@" 2>/dev/null
    return 0
}

# Appends each line of standard input to COMPREPLY.
__{{ID}}_reply_lines() {
    local line
    while IFS= read -r line; do
        [[ -n $line ]] && COMPREPLY+=("$line")
    done
    return 0
}

__{{ID}}_complete() {
    local cur= cword=0
    local -a words=()
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        __{{ID}}_get_words
    fi
    COMPREPLY=()
    (( cword > 0 )) || return 0

    local prog=${words[0]}
    [[ $prog == '~/'* ]] && prog=$HOME/${prog:2}
    local out
    out=$("$prog" {{REQ}} "${words[@]:1:cword-1}" "$cur" 2>/dev/null)

    # The last line is the directive; without one the answer is ignored.
    local line directive=0
    local -a lines=()
    while IFS= read -r line; do
        lines+=("$line")
    done <<< "$out"
    line=${lines[${#lines[@]}-1]}
    if [[ $line =~ ^:[0-9]+$ ]]; then
        directive=$(( 10#${line:1} ))
        unset 'lines[${#lines[@]}-1]'
    else
        lines=()
    fi

    (( directive & 1 )) && return 0

    local name desc
    if (( directive & 8 )); then
        # The candidates are file extensions: offer the files that have one, and directories.
        for line in "${lines[@]}"; do
            name=${line%%$'\t'*}
            name=${name#.}
            [[ -n $name ]] || continue
            __{{ID}}_reply_lines < <(compgen -f -X "!*.$name" -- "$cur")
        done
        __{{ID}}_reply_lines < <(compgen -d -- "$cur")
        __{{ID}}_compopt -o filenames
        return 0
    fi
    if (( directive & 16 )); then
        name=
        (( ${#lines[@]} == 1 )) && name=${lines[0]%%$'\t'*}
        if [[ -n $name ]]; then
            # Directories inside the one candidate; readline cannot tell that these are
            # directories, so the slash is added here.
            __{{ID}}_reply_lines < <(cd -- "$name" 2>/dev/null && compgen -d -S / -- "$cur")
            __{{ID}}_compopt -o nospace
        else
            __{{ID}}_reply_lines < <(compgen -d -- "$cur")
            __{{ID}}_compopt -o filenames
        fi
        return 0
    fi

    local -a names=() descs=()
    local described=0
    for line in "${lines[@]}"; do
        name=${line%%$'\t'*}
        [[ -n $name && $name == "$cur"* ]] || continue
        desc=
        [[ $line == *$'\t'* ]] && desc=${line#*$'\t'}
        names+=("$name")
        descs+=("${desc//$'\t'/ }")
        [[ -n $desc ]] && described=1
    done

    if (( ${#names[@]} == 0 )); then
        # Nothing to offer: readline's own file name completion, unless that is ruled out.
        (( directive & 4 )) || __{{ID}}_compopt -o default
        return 0
    fi
    (( directive & 2 )) && __{{ID}}_compopt -o nospace
    (( directive & 32 )) && __{{ID}}_compopt -o nosort

    # readline replaces only the text after the last break character of the word, so that part
    # of the word is taken off every candidate.
    local i c prefix=
    for (( i = ${#cur} - 1; i >= 0; i-- )); do
        c=${cur:i:1}
        if [[ ( $c == ':' || $c == '=' ) && $COMP_WORDBREAKS == *"$c"* ]]; then
            prefix=${cur:0:i+1}
            break
        fi
    done
    if [[ -n $prefix ]]; then
        for i in "${!names[@]}"; do
            names[i]=${names[i]#"$prefix"}
        done
    fi

    # A list that is shown gets the descriptions, aligned; a sole candidate, and every TAB that
    # inserts text (9 plain, 37 menu completion), gets the bare names.
    if (( ${#names[@]} < 2 || ! described )) || [[ ${COMP_TYPE-} == 9 || ${COMP_TYPE-} == 37 ]]; then
        COMPREPLY=("${names[@]}")
        return 0
    fi
    local width=0 room
    for name in "${names[@]}"; do
        (( ${#name} > width )) && width=${#name}
    done
    room=$(( ${COLUMNS:-80} - width - 5 ))
    for i in "${!names[@]}"; do
        desc=${descs[i]}
        if (( ${#desc} > room )); then
            if (( room > 3 )); then desc="${desc:0:room-3}..."; else desc=; fi
        fi
        if [[ -n $desc ]]; then
            printf -v line '%-*s  (%s)' "$width" "${names[i]}" "$desc"
            COMPREPLY+=("$line")
        else
            COMPREPLY+=("${names[i]}")
        fi
    done
    return 0
}

# bash before 4.0 has no compopt, and so no way to ask for file names later: there the file
# name fallback is part of the registration.
if type compopt >/dev/null 2>&1; then
    complete -F __{{ID}}_complete {{PROG}}
else
    complete -o default -F __{{ID}}_complete {{PROG}}
fi
)script";

// The literal has to begin with #compdef, with no line break before it, because compinit looks for
// that tag on the first line of a file in $fpath. The (Q) flags take the user's quoting off the
// words before they are sent. Bit 1 returns at once, bits 8 and 16 switch to paths, and bit 4
// matters only when no candidate is left. Extensions json and yaml become the pattern
// *.(json|yaml). A candidate a:b with the description Text is handed to _describe as a\:b:Text,
// since an unescaped colon would end the name early.
constexpr std::string_view kZshScript = R"script(#compdef {{PROG}}
# Completion of {{PROG}} command lines for zsh, from "{{PROG}} completion zsh".
# Save it as a file named _{{PROG}} in a directory of $fpath, or source it.

_{{ID}}() {
    local prog=${(Q)words[1]} out line name desc directive=0
    local -a args lines cands exts opts expl
    [[ $prog == '~/'* ]] && prog=$HOME/${prog#'~/'}
    args=("${(@Q)words[2,CURRENT-1]}" "${(Q)PREFIX}")
    out=$("$prog" {{REQ}} "${args[@]}" 2>/dev/null)

    # The last line is the directive; without one the answer is ignored.
    lines=("${(@f)out}")
    if [[ ${lines[-1]} == :<-> ]]; then
        directive=$(( 10#${lines[-1]#:} ))
        lines[-1]=()
    else
        lines=()
    fi

    (( directive & 1 )) && return 1

    if (( directive & 8 )); then
        # The candidates are file extensions: files that have one, and directories.
        for line in $lines; do
            name=${line%%$'\t'*}
            [[ -n ${name#.} ]] && exts+=("${name#.}")
        done
        if (( ! $#exts )); then
            _wanted directories expl directory _path_files -/
            return
        fi
        if (( $#exts == 1 )); then
            name="*.$exts[1]"
        else
            name="*.(${(j:|:)exts})"
        fi
        _wanted files expl file _path_files -g "$name(-.)" -g '*(-/)'
        return
    fi
    if (( directive & 16 )); then
        # Directories only, inside the one candidate if there is one; -W wants it absolute.
        name=
        (( $#lines == 1 )) && name=${lines[1]%%$'\t'*}
        if [[ -n $name ]]; then
            [[ $name == /* ]] || name=$PWD/$name
            _wanted directories expl directory _path_files -W "$name" -/
        else
            _wanted directories expl directory _path_files -/
        fi
        return
    fi

    # _describe takes "name:description"; a colon inside the name is escaped.
    for line in $lines; do
        name=${line%%$'\t'*}
        [[ -n $name ]] || continue
        desc=
        [[ $line == *$'\t'* ]] && desc=${${line#*$'\t'}//$'\t'/ }
        cands+=("${name//:/\\:}${desc:+:$desc}")
    done

    if (( ! $#cands )); then
        (( directive & 4 )) && return 1
        _files
        return
    fi
    (( directive & 2 )) && opts+=(-S '')
    if (( directive & 32 )); then
        _describe -V '{{PROG}}' cands "${opts[@]}"
    else
        _describe '{{PROG}}' cands "${opts[@]}"
    fi
}

# Run by the completion system (autoloaded from $fpath), this file is the body of _{{ID}}: it
# has just defined the real function and runs it. Sourced, it registers the function: at once
# when compinit has run, otherwise before the first prompt, by which time .zshrc has usually
# run compinit.
if (( $+compstate )); then
    _{{ID}} "$@"
elif (( $+functions[compdef] )); then
    compdef _{{ID}} {{PROG}}
else
    __{{ID}}_register() {
        add-zsh-hook -d precmd __{{ID}}_register
        (( $+functions[compdef] )) && compdef _{{ID}} {{PROG}}
    }
    autoload -Uz add-zsh-hook && add-zsh-hook precmd __{{ID}}_register
fi
)script";

// Bits are tested by division: for directive 6 and bit 2, floor(6 / 2) % 2 is 1, while for bit 8
// it is 0. The quotes around $cur keep an empty word as an argument of its own, so the request
// still ends with the word under the cursor. For bit 16 a sole candidate conf becomes the base
// conf/, and the match conf/sub/ is offered as sub/. Registration first erases earlier completions
// of the command; -f then turns off fish's own file names, so __{{ID}}_paths has to supply them
// when nothing else is offered and bit 4 is clear.
constexpr std::string_view kFishScript =
    R"script(# Completion of {{PROG}} command lines for fish, from "{{PROG}} completion fish".
# Load it into the current shell with
#     {{PROG}} completion fish | source

# True when the bit is set in the directive.
function __{{ID}}_bit --argument-names directive bit
    test (math "floor($directive / $bit) % 2") -eq 1
end

# Paths that begin with the word, directories with a trailing slash.
function __{{ID}}_paths --argument-names word
    for path in $word*
        if test -d $path
            echo $path/
        else
            echo $path
        end
    end
end

function __{{ID}}_complete --description 'Candidates for the {{PROG}} command line'
    set -l args (commandline -opc)
    set -l prog (string replace -r '^~/' "$HOME/" -- $args[1])
    set -e args[1]
    set -l cur (commandline -ct)
    # fish reports a missing command even with its error output sent away.
    set -l answer
    type -q -- $prog; and set answer ($prog {{REQ}} $args "$cur" 2>/dev/null)

    # The last line is the directive; without one the answer is ignored.
    set -l directive 0
    if set -q answer[1]; and string match -qr '^:[0-9]+$' -- $answer[-1]
        set directive (string sub -s 2 -- $answer[-1])
        set -e answer[-1]
    else
        set answer
    end

    __{{ID}}_bit $directive 1; and return 0

    if __{{ID}}_bit $directive 8
        # The candidates are file extensions: files that have one, and directories.
        set -l exts
        for line in $answer
            set -l ext (string split -m 1 \t -- $line)[1]
            set ext (string replace -r '^\.' '' -- $ext)
            test -n "$ext"; and set -a exts (string escape --style=regex -- $ext)
        end
        set -l pattern '\.('(string join '|' -- $exts)')$'
        for path in (__{{ID}}_paths "$cur")
            if string match -q -- '*/' $path
                echo $path
            else if set -q exts[1]; and string match -qr -- $pattern $path
                echo $path
            end
        end
        return 0
    end
    if __{{ID}}_bit $directive 16
        set -l base
        test (count $answer) -eq 1; and set base (string split -m 1 \t -- $answer[1])[1]
        if test -n "$base"
            # Directories inside the one candidate, named relative to it.
            set base (string replace -r '/*$' / -- $base)
            for path in $base$cur*/
                string replace -- $base '' $path
            end
        else
            for path in $cur*/
                echo $path
            end
        end
        return 0
    end

    set -l cands
    for line in $answer
        set -l parts (string split -m 1 \t -- $line)
        test -n "$parts[1]"; or continue
        if set -q parts[2]
            set -a cands "$parts[1]"\t(string replace -a \t ' ' -- "$parts[2]")
        else
            set -a cands $parts[1]
        end
    end

    if not set -q cands[1]
        __{{ID}}_bit $directive 4; or __{{ID}}_paths "$cur"
        return 0
    end
    # Registered with -k so that the candidates keep their order; unless asked to, sort them
    # here as fish would.
    if not __{{ID}}_bit $directive 32
        set cands (printf '%s\n' $cands | sort)
    end
    if __{{ID}}_bit $directive 2; and not set -q cands[2]
        # fish puts a blank after a sole candidate. A second one, the same name and a dot,
        # makes the name the common part, which fish inserts without the blank.
        set -a cands (string split -m 1 \t -- $cands[1])[1].
    end
    printf '%s\n' $cands
end

complete -c {{PROG}} -e
complete -c {{PROG}} -f -k -a '(__{{ID}}_complete)'
)script";

constexpr std::string_view kPowerShellScript =
    R"script(# Completion of {{PROG}} command lines for PowerShell, from "{{PROG}} completion powershell".
# Load it into the current session with
#     {{PROG}} completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName '{{PROG}}' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $WordToComplete = "$WordToComplete"
    # The words that end before the cursor, as typed; the first is the command itself.
    $program = $CommandAst.CommandElements[0].Extent.Text
    $words = @($CommandAst.CommandElements | Where-Object { $_.Extent.EndOffset -lt $CursorPosition } |
        Select-Object -Skip 1 | ForEach-Object { $_.Extent.Text })
    $current = $WordToComplete
    # Before 7.3, and in legacy mode, PowerShell drops an empty argument to a native command.
    $version = $PSVersionTable.PSVersion
    if ($current -eq '' -and ($version.Major -lt 7 -or ($version.Major -eq 7 -and $version.Minor -lt 3) -or
            $PSNativeCommandArgumentPassing -eq 'Legacy')) {
        $current = '""'
    }

    $answer = @()
    try {
        $answer = @(& $program {{REQ}} @words $current 2>$null)
    } catch {
        $answer = @()
    }

    # The last line is the directive; without one the answer is ignored.
    $directive = 0
    if ($answer.Count -gt 0 -and "$($answer[-1])" -match '^:(\d+)$') {
        $directive = [int]$Matches[1]
        if ($answer.Count -gt 1) { $answer = @($answer[0..($answer.Count - 2)]) } else { $answer = @() }
    } else {
        $answer = @()
    }

    # The directory part of the word, for file names.
    $parent = if ($WordToComplete -match '[\\/]') { Split-Path -Parent $WordToComplete } else { '' }
    # PowerShell completes file names when a completer offers nothing; offering the word itself
    # (or a blank for an empty word) leaves the line as it is.
    $nothing = {
        $same = if ($WordToComplete -ne '') { $WordToComplete } else { ' ' }
        [System.Management.Automation.CompletionResult]::new($same, $same, 'ParameterValue', $same)
    }

    if ($directive -band 1) { return (& $nothing) }

    if ($directive -band 8) {
        # The candidates are file extensions: files that have one, and directories.
        $exts = @($answer | ForEach-Object { ($_ -split "`t", 2)[0].TrimStart('.') } | Where-Object { $_ -ne '' })
        $found = @(Get-ChildItem -Path "$WordToComplete*" -ErrorAction SilentlyContinue | Where-Object {
            $_.PSIsContainer -or $exts -contains $_.Extension.TrimStart('.') })
        if ($found.Count -eq 0) { return (& $nothing) }
        foreach ($item in $found) {
            $path = if ($parent) { Join-Path $parent $item.Name } else { $item.Name }
            [System.Management.Automation.CompletionResult]::new($path, $item.Name, 'ProviderItem', $path)
        }
        return
    }
    if ($directive -band 16) {
        $base = '.'
        if ($answer.Count -eq 1 -and ($answer[0] -split "`t", 2)[0] -ne '') { $base = ($answer[0] -split "`t", 2)[0] }
        $found = @(Get-ChildItem -Directory -Path (Join-Path $base "$WordToComplete*") -ErrorAction SilentlyContinue)
        if ($found.Count -eq 0) { return (& $nothing) }
        foreach ($item in $found) {
            $path = if ($parent) { Join-Path $parent $item.Name } else { $item.Name }
            [System.Management.Automation.CompletionResult]::new($path, $item.Name, 'ProviderContainer', $path)
        }
        return
    }

    $candidates = @(foreach ($line in $answer) {
        $parts = "$line" -split "`t", 2
        $name = $parts[0]
        if ($name -eq '' -or -not $name.StartsWith($WordToComplete, [System.StringComparison]::Ordinal)) { continue }
        $tip = if ($parts.Count -gt 1 -and $parts[1] -ne '') { $parts[1] -replace "`t", ' ' } else { $name }
        [pscustomobject]@{ Name = $name; Tip = $tip }
    })

    if ($candidates.Count -eq 0) {
        # Nothing to offer: PowerShell's own file name completion, unless that is ruled out.
        if ($directive -band 4) { return (& $nothing) }
        return
    }
    if (-not ($directive -band 32)) { $candidates = @($candidates | Sort-Object -Property Name) }

    foreach ($candidate in $candidates) {
        $text = $candidate.Name
        if ($text -match '[\s''"`$(){}\[\];,|&@<>#]') { $text = "'" + ($text -replace "'", "''") + "'" }
        # PowerShell adds no blank after a completion; a sole candidate gets one unless asked not to.
        if ($candidates.Count -eq 1 -and -not ($directive -band 2)) { $text += ' ' }
        [System.Management.Automation.CompletionResult]::new($text, $candidate.Name, 'ParameterValue', $candidate.Tip)
    }
}
)script";

// The help texts are templates as well, but {{PROG}} is the one field filled in for them; {{ID}}
// or {{REQ}} would be printed as written. The file in the user's completions directory has to bear
// the command's name, since bash-completion finds it there by that name when the command is first
// completed.
constexpr std::string_view kBashHelp = R"text(Write a bash completion script for {{PROG}} to standard output.

The script completes the commands and flags of {{PROG}} command lines. It uses the
bash-completion package when that is loaded, and works without it as well.

Current shell:

    source <({{PROG}} completion bash)

Every new shell, with the bash-completion package (Linux):

    {{PROG}} completion bash > /etc/bash_completion.d/{{PROG}}

or for the current user alone:

    {{PROG}} completion bash > ~/.local/share/bash-completion/completions/{{PROG}}

Every new shell, with the bash-completion package of Homebrew (macOS):

    {{PROG}} completion bash > "$(brew --prefix)/etc/bash_completion.d/{{PROG}}"

Every new shell, without the package: add the "source" line above to ~/.bashrc.

Shells that are already running keep what they had loaded.
)text";

// The underscore in the file name matters: compinit considers only files in $fpath whose names
// begin with one. zsh counts array elements from 1, so ${fpath[1]} is the first directory of the
// list.
constexpr std::string_view kZshHelp = R"text(Write a zsh completion script for {{PROG}} to standard output.

The script needs the zsh completion system. Where ~/.zshrc does not enable it yet, add this
line to it once:

    autoload -U compinit; compinit

Current shell:

    source <({{PROG}} completion zsh)

Every new shell: save the script as a file named _{{PROG}} in one of the directories listed in
$fpath, for example:

    {{PROG}} completion zsh > "${fpath[1]}/_{{PROG}}"

Shells that are already running keep what they had loaded.
)text";

// fish loads a completion file on demand by the command's name, so the saved file has to be named
// {{PROG}}.fish.
constexpr std::string_view kFishHelp = R"text(Write a fish completion script for {{PROG}} to standard output.

Current shell:

    {{PROG}} completion fish | source

Every new shell: save the script in the user's fish completions directory:

    {{PROG}} completion fish > ~/.config/fish/completions/{{PROG}}.fish

Shells that are already running keep what they had loaded.
)text";

// Out-String belongs in the command: PowerShell passes a program's output on line by line, and
// Invoke-Expression would then try to run each line alone, which fails for a script block that
// spans many lines.
constexpr std::string_view kPowerShellHelp =
    R"text(Write a PowerShell completion script for {{PROG}} to standard output.

Current session:

    {{PROG}} completion powershell | Out-String | Invoke-Expression

Every new session: add the line above to the PowerShell profile, the script named by $PROFILE.
)text";

// One shell's row in the table. The views point at string literals, which last as long as the
// program, so a row owns nothing and can be copied or pointed to freely.
struct ShellTexts {
  // The lookup key, compared exactly as the caller gives it.
  std::string_view shell;
  // Template with the fields {{PROG}}, {{ID}} and {{REQ}}, not yet fit to be loaded by a shell.
  std::string_view script;
  // Template for the long description, with {{PROG}} as its only field.
  std::string_view help;
};

// The names have to agree with kCompletionShells in the header: one listed there but absent here
// would get an empty script and empty help. The order of the rows does not affect the lookup. The
// array's size is written out, so a further row needs a larger number to compile.
constexpr std::array<ShellTexts, 4> kShells = {{
    {"bash", kBashScript, kBashHelp},
    {"zsh", kZshScript, kZshHelp},
    {"fish", kFishScript, kFishHelp},
    {"powershell", kPowerShellScript, kPowerShellHelp},
}};

// Returns the row for the shell, or null when there is none. The comparison is case-sensitive, so
// "bash" is found and "Bash" is not.
const ShellTexts* FindShell(std::string_view shell) {
  // Iterates by reference because the address of the row is returned; the address of a loop copy
  // would dangle.
  for (const ShellTexts& texts : kShells) {
    if (texts.shell == shell) return &texts;
  }
  // Both public functions turn this null into an empty string.
  return nullptr;
}

// The program name with every character that cannot stand in a function name of all four
// shells replaced by '_'.
std::string Identifier(std::string_view program) {
  // Works on a copy of the same length, one byte at a time: "my-tool.2" becomes "my_tool_2", and a
  // character of two UTF-8 bytes becomes two underscores. A leading digit is kept, which works
  // because the templates put {{ID}} right after an underscore, so it never begins a function
  // name.
  std::string out(program);
  for (char& c : out) {
    // Explicit ASCII ranges keep the result independent of the locale, and bytes that are negative
    // as char match none of them.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) c = '_';
  }
  return out;
}

// Replaces every {{NAME}} field of the template whose NAME is listed; other text stays.
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  // One pass from left to right. Values go straight to the output and are not searched again, so a
  // program name that itself held "{{ID}}" would come out unchanged, and the order of the fields
  // does not matter as long as their names differ.
  std::string out;
  // An estimate that saves reallocations: a template of 8000 bytes reserves 9000. The string still
  // grows by itself if the values need more.
  out.reserve(text.size() + text.size() / 8);
  // Everything before this position has been dealt with and stands in the output, either copied or
  // replaced.
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("{{", at);
    // No further field: the rest of the text is appended after the loop.
    if (open == std::string_view::npos) break;
    out.append(text, at, open - at);
    bool replaced = false;
    for (const auto& [name, value] : fields) {
      // Where the closing braces must stand if this name matches. For "{{PROG}}" at 0 the name
      // starts at 2 and end is 2 + 4 = 6.
      const std::size_t end = open + 2 + name.size();
      // The order of the two tests matters. compare throws when its start lies past the end of the
      // text; open + 2 cannot, as "{{" was found there, but end is known to be within the text
      // only once the whole name has matched. Requiring "}}" right after the name keeps ID from
      // matching the start of a longer one such as {{IDX}}.
      if (text.compare(open + 2, name.size(), name) == 0 && text.compare(end, 2, "}}") == 0) {
        out += value;
        // Continues behind the closing braces: with end at 6, the next search starts at 8.
        at = end + 2;
        replaced = true;
        break;
      }
    }
    // An unlisted name, or braces that belong to the script itself. Only the two braces are
    // copied, and the text after them is searched again, so a field further on is still found and
    // each round advances by at least two bytes. With three braces, as in "{{{PROG}}", the first
    // two are passed over and the remaining "{PROG}}" is no field, so the text comes out
    // unchanged.
    if (!replaced) {
      out += "{{";
      at = open + 2;
    }
  }
  // When a field ended the template, at equals the size and nothing is appended. For a template
  // without fields this copies the whole text.
  out.append(text, at, std::string_view::npos);
  return out;
}

}  // namespace

// For zsh, the program "my-tool" and descriptions false, _{{ID}} becomes _my_tool, {{PROG}}
// becomes my-tool and {{REQ}} becomes __completeNoDesc. The rest of the script is the same either
// way, since the scripts treat the tab and the description after a candidate as optional.
std::string CompletionScript(std::string_view shell, std::string_view program, bool descriptions) {
  const ShellTexts* texts = FindShell(shell);
  if (texts == nullptr) return {};
  // The field list holds only views, so this string has to live until Fill has copied it into the
  // result.
  const std::string id = Identifier(program);
  return Fill(texts->script,
              {{"PROG", program}, {"ID", id}, {"REQ", descriptions ? kRequestCommandName : kRequestCommandNoDescName}});
}

// Follows the same path as CompletionScript but needs no function name or request command. The
// result is a new string that does not depend on program afterwards.
std::string CompletionLongHelp(std::string_view shell, std::string_view program) {
  const ShellTexts* texts = FindShell(shell);
  // An empty result means the shell has no row; it is not reported as an error here.
  if (texts == nullptr) return {};
  return Fill(texts->help, {{"PROG", program}});
}

}  // namespace dravik::cli

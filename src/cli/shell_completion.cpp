/*
 * Builds the bash and zsh completion scripts as text by splicing the command table into fixed
 * script fragments. Both builders walk Commands() in table order: the names feed the completion of
 * the first word, and one case branch per command supplies its options. Nothing is kept between
 * calls, so the result depends on the table alone.
 */
#include "cli/shell_completion.h"

#include "cli/command_line.h"

namespace korvala::cli {

namespace {

// Names in the table are plain words ("verify-log", "no-lookup"), never anything a shell
// would read specially, so they go into the scripts as they are.
std::string Options(const CommandEntry& command, bool withValues) {
    // With withValues set, only options that take a value stay: for an option output with a value
    // and a flag no-lookup, the result is "--output" instead of "--output --no-lookup".
    std::string words;
    for (const OptionEntry& option : command.options) {
        if (withValues && !option.takesValue)
            continue;
        words += (words.empty() ? "--" : " --") + std::string(option.name);
    }
    return words;
}

std::string CommandNames() {
    std::string names;
    for (const CommandEntry& command : Commands())
        names += (names.empty() ? "" : " ") + std::string(command.name);
    return names;
}

} // namespace

std::string BashCompletion() {
    // The script's scan loop passes over options and the word help, so after "help" the command is
    // still empty and the command names are offered.
    std::string text =
        R"(# bash completion for korvala-cli; written from the program's command table.
_korvala_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*|help) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    local options="" values="" operands=""
    case $command in
        "")
            COMPREPLY=($(compgen -W ")" +
        CommandNames() + R"( help --help --version" -- "$cur"))
            return ;;
)";
    // values repeats the part of options that expects an argument, which lets the script tell a
    // word awaiting its value from a flag. operands stays empty for a command without files, and
    // the -z test then offers options only.
    for (const CommandEntry& command : Commands()) {
        text += "        " + std::string(command.name) + ") options=\"" + Options(command, false) +
                "\" values=\"" + Options(command, true) +
                "\" operands=" + (command.takesOperands ? "1" : "") + " ;;\n";
    }
    text += R"(        *) return ;;
    esac
    if [[ -n $prev && " $values " == *" $prev "* ]]; then
        # A folder for --output; other values are the user's to type.
        [[ $prev == --output ]] && COMPREPLY=($(compgen -d -- "$cur"))
        return
    fi
    if [[ $cur == -* || -z $operands ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _korvala_cli korvala-cli
)";
    return text;
}

std::string ZshCompletion() {
    // The script drops the first entry of words and lowers CURRENT before its case, so _arguments
    // takes the subcommand for the command word and counts operands after it.
    std::string text = R"(#compdef korvala-cli
# zsh completion for korvala-cli; written from the program's command table.
local -a commands
commands=()" + CommandNames() +
                       R"()
if (( CURRENT == 2 )); then
    compadd -a commands
    compadd -- help --help --version
    return
fi
local command=${words[2]}
if [[ $command == help ]]; then
    (( CURRENT == 3 )) && compadd -a commands
    return
fi
words=(${words[2,-1]})
(( CURRENT-- ))
case $command in
)";
    for (const CommandEntry& command : Commands()) {
        text += "    " + std::string(command.name) + ")\n        _arguments '--help'";
        // The blank action after a value's name makes zsh show a hint without matches; output
        // alone completes folders.
        for (const OptionEntry& option : command.options) {
            const std::string name(option.name);
            if (!option.takesValue)
                text += " '--" + name + "'";
            else if (name == "output")
                text += " '--output:folder:_files -/'";
            else
                text += " '--" + name + ":" + name + ": '";
        }
        if (command.takesOperands)
            text += " '*:file:_files'";
        text += " ;;\n";
    }
    text += "esac\n";
    return text;
}

} // namespace korvala::cli

# Bash completion for plumeread-cli: its options, the values they take, files and folders.
# bash-completion loads it on demand from its completions folder.

_plumeread_cli() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --hide-file-code | --at-correction)
      COMPREPLY=($(compgen -W 'on off' -- "$cur"))
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W 'sjis utf8' -- "$cur"))
      return
      ;;
    --charset)
      COMPREPLY=($(compgen -W 'auto iso-2022-jp shift_jis euc-jp utf-8' -- "$cur"))
      return
      ;;
    -j | --jobs)
      local cores
      cores=$(nproc 2>/dev/null || echo 2)
      COMPREPLY=($(compgen -W "$(seq 1 "$cores")" -- "$cur"))
      return
      ;;
    -o | --output)
      # A result file for one mail, a results folder for many.
      _filedir
      return
      ;;
    -h | --help | --version)
      return
      ;;
  esac

  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--paste --hide-file-code= --at-correction= -o --output=
      --encoding= --utf8 --charset= -j --jobs= -q --quiet --skip-existing -h --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi

  # Inputs: mail files, folders of mails and mbox files; "-" reads standard input.
  _filedir
} &&
  complete -F _plumeread_cli plumeread-cli

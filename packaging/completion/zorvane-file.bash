# bash completion for zorvane-file                         -*- shell-script -*-
# Options, their values (--archive a folder, --report a file or - for
# standard output, --zone a zone's name, which is not guessed) and the
# photos and folders to file.

_zorvane_file() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --archive)
      _filedir -d
      return
      ;;
    --report)
      _filedir
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --zone | --clock-offset | --clock-camera | --recheck-after | --time-limit)
      return
      ;;
    --clock-reference)
      _filedir
      return
      ;;
  esac
  # A value given to an option that takes none: nothing to offer.
  $split && return

  # After "--" every word is a path, even one that starts with "-".
  local i
  for ((i = 1; i < cword; i++)); do
    [[ ${words[i]} == -- ]] && { _filedir; return; }
  done

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--archive --report -n --dry-run --verify
      --safe-to-wipe --window-rules --date-from-name --date-from-file-times --keep-undated --zone -q --quiet -v --verbose
      -h --help --version --clock-offset --clock-camera --clock-reference
      --seal --recheck-after --time-limit' -- "$cur"))
    return
  fi
  _filedir
} &&
  complete -F _zorvane_file zorvane-file

# ex: filetype=sh

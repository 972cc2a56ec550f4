#!/usr/bin/zsh -f
# Prints, one a line, the matches that zsh's completion offers at the end of
# a command line: a real interactive zsh on a pseudo-terminal (zpty) with
# the completion system and the given folder of completion functions, the
# line typed and Tab pressed. compadd is wrapped to print what it adds.
# Usage: zsh_complete.zsh COMPLETION_DIR LINE [DUMP_FILE]
# DUMP_FILE: where compinit keeps what it found, so that later calls start
# sooner; by default it looks anew each time.
zmodload zsh/zpty || exit 2
zpty shell zsh -f -i || exit 2

compinit_call="compinit -u -D"
[[ -n $3 ]] && compinit_call="compinit -u -d ${(q)3}"
zpty -w shell "fpath=(${(q)1} \$fpath); autoload -Uz compinit; $compinit_call"
zpty -w shell 'PROMPT="> "; bindkey "^I" complete-word'
zpty -w shell 'zstyle ":completion:*" list-grouped false; zstyle ":completion:*" insert-tab false'
# The markers are typed split in two, so that the echo of the typing is not
# taken for them.
zpty -w shell 'comppostfuncs=( _end ); _end() { print -r -- "<<""end>>"; exit }'
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a __hits
  builtin compadd -O __hits "$@"
  (( $#__hits )) && print -rl -- "<<""match>>"${^__hits}
  builtin compadd "$@"
}'
zpty -w -n shell "$2"$'\t'

# Everything between the markers, until the shell exits after the Tab.
output=
while zpty -r shell chunk; do
  output+=$chunk
  [[ $output == *'<<end>>'* ]] && break
done
zpty -d shell
[[ $output == *'<<end>>'* ]] || { print -u2 "zsh_complete: no completion ran"; exit 1; }
# The first match may follow the typed line on its screen line.
for line in "${(@f)${output//$'\r'/}}"; do
  [[ $line == *'<<match>>'* ]] && print -r -- "${line##*<<match>>}"
done
exit 0

#!/usr/bin/env bash
# Writes a program's manual page from its own --help and --version (help2man),
# so the page says what the program says. With --commands, the --help of each
# command the program lists under "Subcommands:" becomes a section of its own.
#   make-manpage.sh PROGRAM OUT.1.gz NAME INCLUDE.h2m [--commands]
# HELP2MAN names the help2man to run (default: the one on PATH).
set -euo pipefail
program=$1 out=$2 name=$3 include=$4 commands=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$include" "$work/include.h2m"
if [ "$commands" = --commands ]; then
  "$program" --help >"$work/help"
  mapfile -t names < <(sed -n '/^Subcommands:/,/^$/p' "$work/help" | awk 'NR > 1 && NF { print $1 }')
  if [ ${#names[@]} -eq 0 ]; then
    echo "make-manpage.sh: $program --help lists no commands" >&2
    exit 1
  fi
  {
    echo "[COMMANDS]"
    for command in "${names[@]}"; do
      echo ".SS $command"
      echo ".nf"
      # Run under its installed name, so the usage line reads "tolvane-cli ...",
      # and taken as text: a backslash or a leading dot or quote means nothing
      # to roff.
      (exec -a "$(basename "$program")" "$program" "$command" --help) | sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\\&&/"
      echo ".fi"
    done
  } >>"$work/include.h2m"
fi

"${HELP2MAN:-help2man}" --no-info --locale=C.UTF-8 --section=1 --name="$name" --include="$work/include.h2m" \
  --output="$work/page.1" "$program"
# Letters beyond ASCII (the é of Pokémon) as groff's named escapes: the page
# then reads the same whatever encoding man assumes for it.
perl -CSD -pe 's/([^\x00-\x7F])/sprintf("\\[u%04X]", ord($1))/ge' "$work/page.1" >"$work/page.ascii.1"
gzip -9n <"$work/page.ascii.1" >"$work/page.1.gz"
mv "$work/page.1.gz" "$out"

#!/bin/sh
# man-page.sh HELP2MAN PROGRAM INCLUDE OUTPUT
# Writes the man page of PROGRAM, made by help2man from its --help and --version with the
# sections of INCLUDE, gzipped to OUTPUT. A program with subcommands also gets a COMMANDS
# section holding each command's own --help (without the exit statuses, listed once).
set -eu
help2man=$1
program=$2
include=$3
output=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$include" "$work/include.h2m"

commands=$("$program" --help | sed -n '/^Subcommands:/,/^$/ s/^  \([a-z][a-z-]*\) .*/\1/p')
if [ -n "$commands" ]; then
  {
    echo '[COMMANDS]'
    for command in $commands; do
      echo ".SS $command"
      echo '.nf'
      # Backslashes and line-leading dots or quotes would be read as roff.
      "$program" "$command" --help | sed -e '/^Exit status:/,$d' -e 's/\\/\\e/g' \
        -e "s/^\([.']\)/\\\\\&\1/"
      echo '.fi'
    done
  } >>"$work/include.h2m"
fi

"$help2man" --no-info --include "$work/include.h2m" --output "$work/page.1" "$program"
gzip -9n <"$work/page.1" >"$output"

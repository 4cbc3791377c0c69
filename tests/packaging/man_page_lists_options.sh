#!/usr/bin/env bash
# Every option `TOOL --help` (and `TOOL SUBCOMMAND --help` for each subcommand given) lists has an
# item of its own in the man page, and every item there names an option the program has.
#   man_page_lists_options.sh TOOL MAN_PAGE [SUBCOMMAND...]
set -euo pipefail
readonly tool=$1 man_page=$2
shift 2
readonly subcommands=("$@")

# Option lines of the help text open with two spaces and a dash: "  -v,--verbose   ...",
# "  --road TEXT:{rio,soap}=rio".
help_options() {
  local subcommand
  for subcommand in "" "${subcommands[@]}"; do
    "$tool" $subcommand --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sed 's/[:=].*//'
  done
}

# The tag line after each .TP, with roff's escaped dashes and font changes undone, split into
# words; only the words that start with a dash are option names.
man_page_options() {
  awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$man_page" |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/^\.[A-Z]* //' -e 's/"//g' |
    tr ' ,' '\n\n' | grep '^-' || true
}

mapfile -t listed < <(help_options | sort -u)
mapfile -t documented < <(man_page_options | sort -u)
((${#listed[@]} > 0)) || { echo "no option found in $tool --help" >&2; exit 1; }

missing=$(comm -23 <(printf '%s\n' "${listed[@]}") <(printf '%s\n' "${documented[@]}"))
unknown=$(comm -13 <(printf '%s\n' "${listed[@]}") <(printf '%s\n' "${documented[@]}"))
[ -z "$missing" ] || echo "options --help lists but the man page does not describe:" $missing >&2
[ -z "$unknown" ] || echo "options the man page describes but --help does not list:" $unknown >&2
[ -z "$missing$unknown" ] || exit 1
echo "man page describes all ${#listed[@]} options: ${listed[*]}"

#!/usr/bin/env bash
# Every long option that `quorvel-fit --help` prints is described in the manual page (as an item of its
# own) and offered by the bash completion, so a new option cannot ship undocumented; the page renders
# without a warning; the completion offers the documented values of each option and the plate files.
# Usage: options_documented.sh QUORVEL_FIT MANPAGE COMPLETION
set -uo pipefail
tool="$1" page="$2" completion="$3"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

help="$("$tool" --help)" || { echo "FAIL: $tool --help"; exit 1; }
mapfile -t options < <(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
[ ${#options[@]} -ge 20 ] || fail "only ${#options[@]} long options read from --help"

# The page's items: the line after each .TP or .TQ, without its font escapes and with \- as -.
items="$(awk 'tag { print; tag = 0 } /^\.(TP|TQ)/ { tag = 1 }' "$page" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g')"
for option in "${options[@]}"; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$items" || fail "the manual page has no item for $option"
done

if command -v man >/dev/null; then
  for locale in C C.UTF-8; do
    warnings="$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man --warnings -l (LC_ALL=$locale): $warnings"
  done
else
  echo "man is not installed: the page's rendering is not checked"
fi

bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
  echo "FAIL: $bash_completion is missing (Debian package bash-completion)"
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
touch "$work/plate.csv" "$work/PLATE.TSV" "$work/plate.txt" "$work/picture.png"
cd "$work" || exit 1
# What the completion offers for a command line whose last word is being typed, sorted, on one line.
offered() {
  bash -c 'source "$1" && source "$2" && shift 2 &&
    COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" && COMP_POINT=${#COMP_LINE} &&
    _quorvel_fit quorvel-fit "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" &&
    printf "%s\n" "${COMPREPLY[@]}" | sort | xargs' _ "$bash_completion" "$completion" quorvel-fit "$@"
}
expect() {  # expect "values" words...
  local want="$1"
  shift
  local got
  got="$(offered "$@")"
  [ "$got" = "$want" ] || fail "completing 'quorvel-fit $*': got '$got', expected '$want'"
}

got=" $(offered --) "
for option in "${options[@]}"; do
  [[ "$got" == *" $option "* ]] || fail "the completion does not offer $option"
done

# The values of each option, as README.md's table of options lists them.
expect "4pl 5pl auto cubic exp hill line logistic logit-log quadratic spline" --model ""
expect "logistic logit-log" --model log
expect "4pl 5pl parallel-line" --potency --model ""
expect "blocks cr latin" --design ""
expect "exp log10 log2 none reciprocal sqrt square" --x-transform ""
expect "exp log10 log2 none reciprocal sqrt square" --y-transform ""
expect "blank none" --background ""
expect "precise window" --engine ""
expect "1/y 1/y2 none" --weights ""
expect "csv json text xlsx" --format ""
expect "chromatography lba" --guideline ""
expect "en zh" --lang ""
expect "json" --format=j
# The values --help lists in braces are exactly the completion's.
while read -r option values; do
  expect "$(tr ',' '\n' <<<"$values" | sort | xargs)" "$option" ""
done < <(sed -nE 's/^ *(--[a-z-]+) [A-Z]+:\{([^}]*)\}.*/\1 \2/p' <<<"$help")
# Files: plate files and folders as inputs, folders for the pictures, anything as the output.
expect "PLATE.TSV folder plate.csv plate.txt" ""
expect "folder" --plot ""
expect "PLATE.TSV folder picture.png plate.csv plate.txt" --output ""
expect "PLATE.TSV folder picture.png plate.csv plate.txt" -o ""
expect "" --level ""
expect "" --compare ""
expect "" --doses ""

exit $failed

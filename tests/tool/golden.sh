#!/usr/bin/env bash
# Runs quorvel-fit on each case of golden/cases.txt and compares standard output, standard error and the exit
# status with the recorded files, byte for byte. With --update it records them instead.
# Usage: golden.sh QUORVEL_FIT [--update]
set -uo pipefail
tool="$(realpath "$1")"
update="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
cd "$top"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
while IFS='|' read -r name args; do
  name="$(echo "$name" | xargs)"
  [[ -z "$name" || "$name" == \#* ]] && continue
  # shellcheck disable=SC2086
  "$tool" --no-progress --jobs 2 $args >"$work/out" 2>"$work/err"
  echo "$?" >>"$work/err"
  if [[ "$update" == "--update" ]]; then
    cp "$work/out" "$here/golden/$name.out"
    cp "$work/err" "$here/golden/$name.err"
    continue
  fi
  for part in out err; do
    if ! cmp -s "$work/$part" "$here/golden/$name.$part"; then
      echo "golden case $name: standard ${part/out/output}${part/err/ error and status} differ"
      diff "$here/golden/$name.$part" "$work/$part" | head -n 20
      failed=1
    fi
  done
done <"$here/golden/cases.txt"
exit $failed

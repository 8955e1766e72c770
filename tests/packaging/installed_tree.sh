#!/usr/bin/env bash
# Checks an installed tree of Quorvel Calc (from `cmake --install` or an unpacked Debian package) where it
# lies, with nothing of the build around it (no LD_LIBRARY_PATH, settings in a scratch folder):
#  - every file of the guide and the samples is there, byte for byte, and both translations; the desktop entry is valid and names
#    the installed program and icon; the AppStream metadata is valid with it; the manual pages render;
#  - quorvel-fit prints its help and fits the installed sample (text, English text and JSON) to the README's numbers;
#  - quorvel-calc starts offscreen and stays up; under Xvfb its help button (Alt+H) opens the installed guide
#    in the help window, not the message that the guide is missing.
# With QUORVEL_SCREENSHOT=file.png the screen with the open guide is kept there (ImageMagick's import).
# Usage: installed_tree.sh PREFIX SOURCE_DIR      (PREFIX holds bin/ and share/)
set -uo pipefail
prefix="$(realpath "$1")" source="$(realpath "$2")"
id=org.quorvel.calc
data="$prefix/share/quorvel-calc"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/home" "$work/runtime"
# A program of the tree, run as a user would run it.
run() {
  env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    LC_ALL=C.UTF-8 "$@"
}

# The files.
for program in quorvel-calc quorvel-fit; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
for folder in Help samples; do
  while read -r file; do
    cmp -s "$source/$folder/$file" "$data/$folder/$file" || fail "share/quorvel-calc/$folder/$file is missing or differs"
  done < <(cd "$source/$folder" && find . -type f -printf '%P\n')
done
for qm in quorvel_en.qm quorvel_zh_CN.qm; do
  [ -s "$data/translations/$qm" ] || fail "share/quorvel-calc/translations/$qm is missing"
done
entry="$prefix/share/applications/$id.desktop"
if [ -f "$entry" ]; then
  report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  [ -x "$prefix/bin/$program" ] || fail "the desktop entry starts '$program', which is not installed"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon '$icon' is not installed"
else
  fail "share/applications/$id.desktop is missing"
fi
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "share/metainfo/$id.metainfo.xml is missing"
# The metadata with the desktop entry it names.
report="$(appstreamcli validate-tree --no-net "$prefix" 2>&1)" || fail "appstreamcli validate-tree: $report"
for page in quorvel-fit quorvel-calc; do
  file="$prefix/share/man/man1/$page.1.gz"
  if [ -f "$file" ]; then
    warnings="$(LC_ALL=C MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man $page: $warnings"
  else
    fail "share/man/man1/$page.1.gz is missing"
  fi
done
bash -n "$prefix/share/bash-completion/completions/quorvel-fit" || fail "the bash completion is missing or broken"

# quorvel-fit on the installed sample: the README's worked example (the same numbers as scipy's curve_fit).
fit="$prefix/bin/quorvel-fit"
sample="$data/samples/dnase.csv"
run "$fit" --help >"$work/help" 2>&1 || fail "quorvel-fit --help: $(cat "$work/help")"
run "$fit" --no-progress "$sample" >"$work/text" 2>"$work/err" || fail "quorvel-fit (text): $(cat "$work/err")"
for line in "A    =        2.48393" "B    =       -1.07339" "C    =        4.02752" "D    =        0.03117" \
            "r^2  =        0.99970"; do
  grep -qF -- "$line" "$work/text" || fail "quorvel-fit's text report lacks '$line'"
done
# The installed translation: --lang en finds it from the installed program's folder.
run "$fit" --no-progress --lang en "$sample" >"$work/english" 2>"$work/err" || fail "quorvel-fit --lang en: $(cat "$work/err")"
grep -qF "Four-parameter logistic" "$work/english" || fail "quorvel-fit --lang en did not write English"
if run "$fit" --no-progress --format json "$sample" >"$work/json" 2>"$work/err"; then
  /usr/bin/python3 - "$work/json" <<'PY' || fail "quorvel-fit's JSON is not the worked example's"
import json, sys
plate = json.load(open(sys.argv[1]))["plates"][0]
assert plate["fitted"], plate["reason"]
estimates = [round(p["estimate"], 5) for p in plate["parameters"]]
assert estimates == [2.48393, -1.07339, 4.02752, 0.03117], estimates
limits = plate["quantification_range"]
assert round(limits["lloq"], 6) == 0.048828 and limits["uloq"] == 12.5, limits
PY
else
  fail "quorvel-fit (json): $(cat "$work/err")"
fi

# quorvel-calc offscreen: it starts and is still up when the time is over.
calc="$prefix/bin/quorvel-calc"
run env QT_QPA_PLATFORM=offscreen timeout 5 "$calc" >"$work/offscreen" 2>&1
status=$?
[ $status -eq 124 ] || fail "quorvel-calc (offscreen) ended with status $status: $(cat "$work/offscreen")"

# quorvel-calc on an X server: Alt+H shows the installed guide.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  fail "Xvfb and xdotool are needed (scripts/install-deps installs them)"
  exit 1
fi
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { fail "Xvfb did not start: $(cat "$work/xvfb")"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
run env QT_QPA_PLATFORM=xcb "$calc" >"$work/xcb" 2>&1 &
pids+=($!)
# The windows by title: the main window, then the help window "帮助" or the error box "错误" (waits of up
# to a minute: a sanitizer build on a busy machine starts slowly).
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
main=""
for _ in $(seq 600); do
  main="$(find_window '^Quorvel Calc')"
  [ -n "$main" ] && break
  sleep 0.1
done
if [ -z "$main" ]; then
  fail "quorvel-calc showed no window on $DISPLAY: $(cat "$work/xcb")"
  exit 1
fi
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+h
shown=""
for _ in $(seq 600); do
  if [ -n "$(find_window '^帮助$')" ]; then shown=guide; break; fi
  if [ -n "$(find_window '^错误$')" ]; then shown=error; break; fi
  sleep 0.1
done
case "$shown" in
  guide) [ -z "${QUORVEL_SCREENSHOT:-}" ] || { sleep 1; import -window root "$QUORVEL_SCREENSHOT"; } ;;
  error) fail "quorvel-calc did not find its guide (it showed the message box)" ;;
  *) fail "Alt+H in quorvel-calc showed neither the guide nor a message: $(cat "$work/xcb")" ;;
esac

exit $failed

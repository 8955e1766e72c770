#!/usr/bin/env bash
# Installs a build into a scratch folder with `cmake --install` and checks the installed tree there.
# Usage: install_and_check.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake="$1" build="$2" source="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/usr" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
"$(dirname "$0")/installed_tree.sh" "$work/usr" "$source"

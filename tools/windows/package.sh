#!/usr/bin/env bash
# The program folder (cmake --install) and the installer (makensis):
#   tools/windows/package.sh SOURCE_DIR WINDOWS_BUILD_DIR  ->  WINDOWS_BUILD_DIR/Tesorin-setup.exe
set -euo pipefail
src=$1
build=$2
program=$build/program
rm -rf "$program"
cmake --install "$build" --prefix "$program" >/dev/null
# The uninstaller's list: every installed file, deepest folders last.
files=$build/installed-files.nsh
(cd "$program" && {
  find . -type f | sort | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | awk -F/ '{ print NF, $0 }' | sort -rn | cut -d' ' -f2- \
    | sed -e 's|^\./||' -e 's|/|\\|g' -e 's|.*|  RMDir "$INSTDIR\\&"|'
}) >"$files"
version=$(sed -n 's/^project(Tesorin VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
makensis -V2 -DPROGRAM_DIR="$program" -DFILES_NSH="$files" -DVERSION="$version" \
  -DOUTFILE="$build/Tesorin-setup.exe" "$src/tools/windows/tesorin.nsi"
echo "$build/Tesorin-setup.exe"

# The installer under Wine, sourced by tests/windows/run.sh (its helpers and $db are in scope):
# a silent install with the office's server on the command line, the installed tool run against
# that server, and an uninstall that leaves the users' data.
echo "== installer: install, run, uninstall"
installed="$WINEPREFIX/drive_c/Program Files/Tesorin"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tesorin"
local_data=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local 2>/dev/null | grep -v /Public/ | head -1)
rm -rf "$installed" "$menu"

if wine_run "$win/Tesorin-setup.exe" /S "/SERVER=$db" && wineserver -w \
   && [ -f "$installed/tesorin.exe" ] && [ -f "$installed/tesorin-cli.exe" ] && [ -f "$installed/fbclient.dll" ] \
   && [ -f "$installed/platforms/qwindows.dll" ] && [ -f "$installed/translations/qtbase_ja.qm" ] \
   && [ -f "$installed/fonts/IPA_Font_License.txt" ] && [ -f "$installed/manual/index.html" ] \
   && [ -f "$installed/sql/create_DB.sql" ] && [ -f "$menu/Tesorin.lnk" ] \
   && grep -qF "DatabaseName=$db" "$installed/Tesorin.ini"; then
  pass "installer /S /SERVER=...: program folder, Start menu, Tesorin.ini"
else
  fail "installer /S /SERVER=..." "$(cat "$work/last.out"; ls "$installed" "$menu" 2>&1 | head -40)"
fi

# The installed tool finds the server in Tesorin.ini (no --db) and writes the same start form.
rm -f "$work/kaishi-installed.pdf"
if wine_run "$installed/tesorin-cli.exe" kaishi --company 1 --number 1 --month 2025-10 --copies 2 --office 世田谷 \
     --date 2025-10-01 --creation-date 2025-10-01 --pdf "$(winpath "$work/kaishi-installed.pdf")" \
   && python3 "$src/tests/windows/comparepdf.py" "$work/kaishi-installed.pdf" "$work/kaishi-linux.pdf" 0.1 >"$art/installed-compare.txt"; then
  pass "installed tesorin-cli.exe against the server named by the installer ($(head -1 "$art/installed-compare.txt"))"
else
  fail "installed tesorin-cli.exe" "$(cat "$work/last.out" "$art/installed-compare.txt" 2>/dev/null)"
fi

# The installed window program signs in to the server of Tesorin.ini (the credentials from the
# environment here) and shows its main window; the end of the session (wineboot -e sends the
# end-session messages) ends it with status 0.
rm -f "$art/main-window.png"
wine "$installed/tesorin.exe" >"$art/tesorin-gui.out" 2>&1 &
gui=$!
if timeout 200 wine "$bin/screenshot.exe" "Tesorin" "$(winpath "$art/main-window.png")" && [ -s "$art/main-window.png" ]; then
  pass "installed tesorin.exe shows its main window signed in to the server (main-window.png)"
else
  fail "installed tesorin.exe main window" "$(cat "$art/tesorin-gui.out")"
fi
wineboot -e >/dev/null 2>&1
if timeout 60 tail --pid="$gui" -f /dev/null; then
  wait "$gui"; code=$?
  if [ "$code" -eq 0 ]; then pass "tesorin.exe ends with status 0 at the end of the session"
  else fail "tesorin.exe at the end of the session" "status $code"; fi
else
  kill "$gui" 2>/dev/null; fail "tesorin.exe at the end of the session" "still running"
fi

# A user's data in the program folder (a portable-style database) and in the user's folder.
echo keep >"$installed/事務所.fdb"
mkdir -p "$local_data/Tesorin" && echo keep >"$local_data/Tesorin/Tesorin.ini.test"
if wine_run "$installed/uninstall.exe" /S && wineserver -w && [ ! -e "$installed/tesorin.exe" ] \
   && [ ! -e "$installed/Qt6Core.dll" ] && [ ! -e "$installed/platforms" ] && [ ! -e "$installed/sql" ] \
   && [ ! -e "$menu" ] && [ -f "$installed/事務所.fdb" ] && [ -f "$installed/Tesorin.ini" ] \
   && [ -f "$local_data/Tesorin/Tesorin.ini.test" ]; then
  pass "uninstaller removes the program and keeps the users' data"
else
  fail "uninstaller" "$(cat "$work/last.out"; ls -R "$installed" 2>&1 | head -30)"
fi
rm -f "$local_data/Tesorin/Tesorin.ini.test"

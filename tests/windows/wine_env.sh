# Sourced by the Windows test scripts: Wine settings, a private Xvfb, and a kept Wine prefix
# (64-bit, virtual desktop, Korean font linked behind the GUI fonts) under the build folder.
# Needs WIN_BUILD (the Windows build folder) and DISP (a free X display such as :161).
export WINEPREFIX=${WINEPREFIX:-$WIN_BUILD/wine-prefix}
export WINEARCH=win64 WINEDEBUG=-all
export LIBGL_ALWAYS_SOFTWARE=1   # Mesa llvmpipe through Xvfb's GLX
export LANG=C.UTF-8 LC_ALL=C.UTF-8  # Korean command-line arguments reach the program as UTF-16

# Creates the prefix when it is missing (no Mono/Gecko prompts: there is no network for them).
ensure_wine_prefix() {
  [ -f "$WINEPREFIX/vtrn-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  local start=$SECONDS
  DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i >/dev/null 2>&1
  # Wine's GUI fonts have no Hangul: link NanumGothic (fonts-nanum, found through fontconfig)
  # behind them, or menus and boxes show empty squares. Windows itself has Korean fonts.
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' f
  for f in "Tahoma" "Microsoft Sans Serif" "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "System" "Segoe UI" "Arial"; do
    DISPLAY= wine reg add "$key" /v "$f" /t REG_MULTI_SZ /d 'NanumGothic.ttf,NanumGothic' /f >/dev/null 2>&1
  done
  # Every window inside one virtual desktop: Wine then draws the frames and activates windows
  # itself (no window manager needed), and `wine prog.exe` still returns the program's exit code.
  DISPLAY= wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  DISPLAY= wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/vtrn-ready"
  echo "Wine prefix created in $((SECONDS - start)) s: $WINEPREFIX"
}

XVFB_PID=""
start_xvfb() {
  Xvfb "$DISP" -screen 0 1280x1024x24 -nolisten tcp >"$1" 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do DISPLAY=$DISP xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  export DISPLAY=$DISP
}

stop_wine_and_xvfb() {
  wineserver -k 2>/dev/null || true
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  XVFB_PID=""
}

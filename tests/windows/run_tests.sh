#!/usr/bin/env bash
# Tests of the Windows program (vtrn.exe, cross-built) under Wine:
#  - the .exe: GUI subsystem, icon and version resources, imports only Windows' own DLLs;
#  - headless reports byte-identical to the native build's (demo sets, board test set), the state
#    after 3,000 frames equal to the golden one, a game over the network with the Linux program, Korean
#    folder names, console output that still reaches a redirected file or pipe;
#  - the libretro core vtrn_libretro.dll: imports, and under Wine our test host gives the same
#    per-frame hashes as the Linux core and passes the state, option and cheat checks;
#  - bad input: a missing set and a damaged archive (Win32 message box, exit 1 after closing it);
#  - on a private Xvfb, in Wine's virtual desktop, with SDL's disk audio driver: the host window
#    with its title and Korean menu bar; menu commands given with the pointer and the keyboard
#    (xdotool) and their check marks; the settings file written; F12 screenshots equal to what the
#    software renderer shows in the client area; the key window; a read-only settings file; the
#    game standing still while another program's window has the focus (when asked to).
# Usage: bash tests/windows/run_tests.sh WIN_BUILD NATIVE_BUILD
# Env:   VTRN_WINE_DISPLAY (default :161). Output and captures: WIN_BUILD/wine-tests/.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WIN_BUILD=$(cd "${1:?windows build folder}" && pwd)
NATIVE=$(cd "${2:?native build folder}" && pwd)
DISP=${VTRN_WINE_DISPLAY:-:161}
OUT=$WIN_BUILD/wine-tests
EXE=$WIN_BUILD/vtrn.exe
PROBE=$WIN_BUILD/win_probe.exe
ROMS=$NATIVE/roms
# shellcheck source=wine_env.sh
source "$ROOT/tests/windows/wine_env.sh"
rm -rf "$OUT"
mkdir -p "$OUT"
fails=0
T0=$SECONDS
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }
check() { local name=$1; shift; if "$@"; then ok "$name"; else bad "$name"; fi; }
trap stop_wine_and_xvfb EXIT

for f in "$EXE" "$PROBE" "$ROMS/vtrndk.zip" "$ROMS/vtrnkod.zip" "$ROMS/vtrntest.zip" "$NATIVE/vtrn" \
  "$WIN_BUILD/libretro/vtrn_libretro.dll" "$WIN_BUILD/retro_host.exe" "$NATIVE/retro_host" \
  "$NATIVE/libretro/vtrn_libretro.so"; do
  [ -f "$f" ] || { echo "error: $f is missing (build the native and the Windows program first)"; exit 1; }
done

# ---------------------------------------------------------------- the .exe file
OBJDUMP=x86_64-w64-mingw32-objdump
allowed=" advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll setupapi.dll shell32.dll user32.dll version.dll winmm.dll ws2_32.dll "
imports=$($OBJDUMP -p "$EXE" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "     imports: $imports"
only_system=1
for d in $imports; do [[ "$allowed" == *" $d "* ]] || { echo "     not a Windows system DLL: $d"; only_system=0; }; done
check "vtrn.exe imports only Windows system DLLs" [ "$only_system" = 1 ]
check "vtrn.exe is a GUI-subsystem program" bash -c "$OBJDUMP -p '$EXE' | grep -q 'Subsystem.*(Windows GUI)'"
check "vtrn.exe carries our icon (group 101) and version resource" \
  python3 "$ROOT/tests/windows/pe_resources.py" "$EXE" --icon 101 --version "VTRN - Veltrona Korean (Orvane System 2)"
check "vtrn.exe's manifest (read from its resources): per-monitor v2 DPI awareness, system fallback, common controls 6, Windows 10/11" \
  python3 "$ROOT/tests/windows/pe_resources.py" "$EXE" --manifest
check "vtrn.exe carries no symbol table and no debugging data ($(stat -c %s "$EXE") bytes)" \
  python3 "$ROOT/tests/windows/pe_resources.py" "$EXE" --stripped
# Linking again gives the same bytes (no time stamp, no path of the moment in the file).
cp "$EXE" "$OUT/vtrn-first-link.exe"
rm -f "$EXE"
cmake --build "$WIN_BUILD" --target vtrn >"$OUT/relink.log" 2>&1
check "vtrn.exe linked again is byte-identical" cmp -s "$EXE" "$OUT/vtrn-first-link.exe"
bash "$ROOT/scripts/windows-readme.sh" "$OUT/README.txt"
check "the package's README.txt: UTF-8 with BOM and CR LF, Korean first, every key, where files go, what helps" \
  python3 "$ROOT/tests/windows/readme_check.py" "$OUT/README.txt"

ensure_wine_prefix
start_xvfb "$OUT/xvfb.log"

# Runs the Windows program; stdout and stderr to files; returns its exit code.
wine_run() {  # wine_run OUTFILE ERRFILE ARGS...
  local out=$1 err=$2; shift 2
  timeout 120 wine "$@" >"$out" 2>"$err"
}
without_rom_line() { grep -v '^  rom: ' "$1"; }

# ---------------------------------------------------------------- headless: same reports as the native build
H=$OUT/headless
mkdir -p "$H"
for set in vtrndk vtrnkod vtrntest; do
  (cd "$ROMS" && "$NATIVE/vtrn" "$set.zip" --headless 600 >"$H/$set.native.txt" 2>"$H/$set.native.err"); rn=$?
  (cd "$ROMS" && wine_run "$H/$set.wine.txt" "$H/$set.wine.err" "$EXE" "$set.zip" --headless 600); rw=$?
  check "headless $set: exit codes ($rn native, $rw Windows) are 0" [ "$rn$rw" = 00 ]
  check "headless $set: report lines byte-identical ($(wc -l <"$H/$set.wine.txt") lines)" \
    cmp -s <(without_rom_line "$H/$set.native.txt") <(without_rom_line "$H/$set.wine.txt")
  check "headless $set: the rom line names the same archive" grep -q "^  rom: .*.$set.zip\$" "$H/$set.wine.txt"
done

# The same frames to the same bytes: the state after 3,000 frames of each demo set equals the
# golden state of the Linux builds.
while read -r line; do
  case "$line" in ok*) ok "${line#ok   }" ;; FAIL*) bad "${line#FAIL }" ;; *) echo "     $line" ;; esac
done < <(bash "$ROOT/tests/demo/same_state.sh" "$ROMS" "$EXE" timeout 300 wine 2>&1)

# A game over the network between the Windows program (the host, under Wine) and the Linux
# program (player 2) on loopback: the same confirmed frames on both sides and one recording.
NP=$OUT/netplay
mkdir -p "$NP"
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$ROMS" && timeout 120 wine "$EXE" vtrndk.zip --host "$port" --headless 600 --record "$NP/windows.vrp" \
  >"$NP/windows.txt" 2>"$NP/windows.err") &
host_pid=$!
sleep 4
(cd "$ROMS" && timeout 120 "$NATIVE/vtrn" vtrndk.zip --connect "127.0.0.1:$port" --headless 600 --record "$NP/linux.vrp" \
  >"$NP/linux.txt" 2>"$NP/linux.err"); rl=$?
wait "$host_pid"; rw=$?
check "netplay: the Windows host and the Linux player end with exit code 0 ($rw, $rl)" [ "$rw$rl" = 00 ]
check "netplay: both recordings are the same file" cmp -s "$NP/windows.vrp" "$NP/linux.vrp"
check "netplay: the same confirmed frames on both sides" \
  cmp -s <(grep -a '^  frame ' "$NP/windows.txt" | tr -d '\r') <(grep '^  frame ' "$NP/linux.txt")

# Korean folder names: a ROM folder given on the command line, and the program's own folder.
KR="$H/한글 롬 폴더"
KP="$H/프로그램 폴더"
mkdir -p "$KR" "$KP/roms"
cp "$ROMS/vtrnkod.zip" "$KR/"
cp "$EXE" "$KP/"
cp "$ROMS/vtrndk.zip" "$KP/roms/"
(cd "$H" && "$NATIVE/vtrn" "한글 롬 폴더" --headless 120 >"$H/kr.native.txt" 2>&1)
(cd "$H" && wine_run "$H/kr.wine.txt" "$H/kr.wine.err" "$EXE" "한글 롬 폴더" --headless 120); rc=$?
check "headless from a Korean ROM folder: exit code $rc" [ "$rc" = 0 ]
check "headless from a Korean ROM folder: the native report" \
  cmp -s <(without_rom_line "$H/kr.native.txt") <(without_rom_line "$H/kr.wine.txt")
check "the rom line shows the Korean folder name" grep -q '^  rom: .*한글 롬 폴더.vtrnkod.zip$' "$H/kr.wine.txt"
(cd "$H" && wine_run "$H/kp.wine.txt" "$H/kp.wine.err" "$KP/vtrn.exe" --headless 60); rc=$?
check "a program in a Korean folder: exit code $rc" [ "$rc" = 0 ]
check "a program in a Korean folder finds roms/ beside itself" \
  grep -q '^  rom: .*프로그램 폴더.roms.vtrndk.zip$' "$H/kp.wine.txt"

# --console: output still reaches a redirected file and a pipe.
(cd "$ROMS" && timeout 120 wine "$EXE" vtrndk.zip --headless 120 --console >"$H/console-file.txt" 2>/dev/null)
(cd "$ROMS" && timeout 120 wine "$EXE" vtrndk.zip --headless 120 --console 2>/dev/null | cat >"$H/console-pipe.txt")
(cd "$ROMS" && timeout 120 wine "$EXE" vtrndk.zip --headless 120 >"$H/plain.txt" 2>/dev/null)
same_nonempty() { [ -s "$1" ] && cmp -s "$1" "$2"; }
check "--console with stdout redirected to a file keeps the report ($(wc -l <"$H/console-file.txt") lines)" \
  same_nonempty "$H/plain.txt" "$H/console-file.txt"
check "--console with stdout into a pipe keeps the report" same_nonempty "$H/plain.txt" "$H/console-pipe.txt"

# --help and -h in a console (cmd on a pseudo-terminal): the usage arrives there, through the
# console the program attached to (VTRN_DIAGNOSTICS makes it say which).
for opt in --help -h; do
  (cd "$H" && VTRN_DIAGNOSTICS=1 script -qfec "timeout 60 wine cmd /c $(printf %q "$EXE") $opt" "$H/console$opt.raw" \
     </dev/null >/dev/null 2>&1)
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$H/console$opt.raw" | tr -d '\r' >"$H/console$opt.txt"
  check "vtrn.exe $opt in wine cmd: attached to the parent console, the usage shown" \
    bash -c "grep -qa '^\[console\] *parent' '$H/console$opt.txt' && grep -qa '^Usage:' '$H/console$opt.txt' && grep -qa 'Orvane' '$H/console$opt.txt'"
done
echo "     headless part: $((SECONDS - T0)) s"

# ---------------------------------------------------------------- the libretro core (DLL)
DLL=$WIN_BUILD/libretro/vtrn_libretro.dll
HOST=$WIN_BUILD/retro_host.exe
R=$OUT/libretro
mkdir -p "$R"
dll_imports=$($OBJDUMP -p "$DLL" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "     vtrn_libretro.dll imports: $dll_imports"
dll_system=1
for d in $dll_imports; do [[ "$allowed" == *" $d "* ]] || { echo "     not a Windows system DLL: $d"; dll_system=0; }; done
check "vtrn_libretro.dll imports only Windows system DLLs" [ "$dll_system" = 1 ]
check "vtrn_libretro.dll exports the libretro entry points" \
  bash -c "[ \$($OBJDUMP -p '$DLL' | grep -cE '\] retro_(run|serialize|unserialize|load_game|get_system_info)\$') = 5 ]"
"$NATIVE/retro_host" hashes "$NATIVE/libretro/vtrn_libretro.so" "$ROMS/vtrndk.zip" 600 >"$R/linux.txt"
(cd "$ROMS" && timeout 300 wine "$HOST" hashes "$DLL" vtrndk.zip 600 2>"$R/wine.err" | tr -d '\r' >"$R/wine.txt")
check "the DLL under Wine: the same picture and sound hashes as the Linux core ($(wc -l <"$R/wine.txt") frames)" \
  bash -c "[ \$(wc -l <'$R/wine.txt') = 600 ] && cmp -s '$R/linux.txt' '$R/wine.txt'"
(cd "$ROMS" && timeout 300 wine "$HOST" checks "$DLL" vtrndk.zip vtrnkod.zip 2>&1 | tr -d '\r' >"$R/checks.txt")
check "the DLL under Wine: states, refused states, options and cheat codes ($(grep -c '^ok' "$R/checks.txt") checks)" \
  grep -q '^passed: 0 check' "$R/checks.txt"
echo "     libretro part: $((SECONDS - T0)) s"

# ---------------------------------------------------------------- interactive runs
source "$ROOT/tests/windows/gui_steps.sh"
source "$ROOT/tests/windows/gui_dpi_files.sh"
source "$ROOT/tests/windows/gui_overlay.sh"
source "$ROOT/tests/windows/gui_focus.sh"
forget_user_folders
run_gui_tests
run_player_start_test
run_read_only_folder_test
run_window_fit_test
run_open_set_test
run_fullscreen_menu_test
run_focus_loss_test
run_overlay_test
run_dpi_test

echo "Windows tests: $((SECONDS - T0)) s, failures: $fails"
[ "$fails" = 0 ]

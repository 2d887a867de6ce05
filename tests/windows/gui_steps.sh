# The interactive part of the Windows tests (sourced by run_tests.sh, which sets OUT, EXE, PROBE,
# ROMS, NATIVE and the check/ok/bad helpers, and has started Xvfb on DISPLAY).

# Waits until FILE has a line matching PATTERN; false after TIMEOUT seconds.
wait_for() {  # wait_for FILE PATTERN TIMEOUT
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -qa -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Waits until the command succeeds; false after TIMEOUT seconds.
wait_until() {  # wait_until TIMEOUT COMMAND...
  local i n=$(($1 * 10))
  shift
  for ((i = 0; i < n; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# A value of the settings file: ini_get FILE SECTION KEY.
ini_get() { awk -F= -v s="[$2]" -v k="$3" '{ sub(/\r$/, "") } /^\[/ { cur = $0 } cur == s && $1 == k { print $2 }' "$1" 2>/dev/null; }
# Waits until a settings value is VALUE (the program saves each change at once).
wait_ini() {  # wait_ini FILE SECTION KEY VALUE
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(ini_get "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.1
  done
  echo "     $2/$3 is '$(ini_get "$1" "$2" "$3")', expected '$4'"
  return 1
}
probe() { timeout 30 wine "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }
# Waits until the probe prints EXPECTED for ARGS.
wait_probe() {  # wait_probe EXPECTED ARGS...
  local want=$1 i got=""; shift
  for ((i = 0; i < 20; i++)); do
    got=$(probe "$@" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] && return 0
    sleep 0.5
  done
  echo "     win_probe $*: '$got', expected '$want'"
  return 1
}
# Whether each menu id has a check mark (1/0), from the program's latest "[menu] checked=" line
# (it lists the marks as its Win32 menu holds them after every change).
checked_marks() {
  local line id out=""
  line=$(grep -a '^\[menu\] checked=' "$ERR" | tail -1 | tr -d '\r' | sed 's/.*=//')
  for id in "$@"; do
    if [[ ",$line," == *",$id,"* ]]; then out+="1 "; else out+="0 "; fi
  done
  echo "${out% }"
}
# Waits until the marks of the ids are EXPECTED ("1 0 ...").
wait_checked() {  # wait_checked EXPECTED IDS...
  local want=$1 i got=""; shift
  for ((i = 0; i < 50; i++)); do
    got=$(checked_marks "$@")
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  echo "     check marks of $*: '$got', expected '$want'"
  return 1
}
# The X position of Wine's virtual desktop window (Windows screen coordinates start there).
desktop_offset() {
  local wid
  wid=$(xdotool search --name "Wine desktop" 2>/dev/null | head -1)
  [ -n "$wid" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  DX=$X
  DY=$Y
}
# Centre of top-level menu item K on the X screen, from the program's latest geometry lines.
menu_xy() {
  local r l t rr b
  r=$(grep -a "^\[menu\] item $1 rect=" "$ERR" | tail -1 | tr -d '\r' | sed 's/.*rect=//')
  IFS=, read -r l t rr b <<<"$r"
  echo "$((DX + (l + rr) / 2)) $((DY + (t + b) / 2))"
}
click_menu() { xdotool mousemove $(menu_xy "$1") click 1; sleep 0.8; }
keys() { local k; for k in "$@"; do xdotool key "$k"; sleep 0.3; done; }
# Clicks into the game picture (the keyboard then goes to the game) and presses keys there.
game_keys() {
  local cx cy w h
  read -r cx cy w h <<<"$(probe client)"
  xdotool mousemove $((DX + cx + w / 2)) $((DY + cy + h / 2)) click 1
  sleep 0.3
  keys "$@"
}
# Holds a key for a few frames (the game reads the keyboard state once per frame).
hold_key() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.2; }
grab() { bash "$ROOT/tests/windows/xcapture.sh" "$OUT/captures/$1.png" >/dev/null 2>&1; }
newest_screenshot() { ls -t "$1"/screenshots/vtrn*.png 2>/dev/null | head -1; }
wait_new_screenshot() {  # wait_new_screenshot DIR COUNT_BEFORE
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(ls "$1"/screenshots/*.png 2>/dev/null | wc -l)" -gt "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Whether the program relabelled its Win32 save, load and select items of slot 0 with a time.
slot_items_show_a_time() {
  local id i
  for ((i = 0; i < 100; i++)); do  # the labels are logged when the menu opens: up to 10 s
    for id in 1601 1611 1621; do
      grep -qa "^\[menu\] label $id=슬롯 0  *([0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9])" "$ERR" || break
      [ "$id" = 1621 ] && return 0
    done
    sleep 0.1
  done
  return 1
}
# Waits until FILE exists; false after TIMEOUT seconds.
wait_for_file() {  # wait_for_file FILE TIMEOUT
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
shot_count() { ls "$1"/screenshots/*.png 2>/dev/null | wc -l; }
# Pixels that differ between two pictures of the same size (ImageMagick; "x" when the sizes differ).
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# The box around every notice plate the program has reported ("[notice] plates=X,Y,W,H;..." in
# client-area pixels): X0 Y0 X1 Y1, nothing when none was drawn.
notice_box() {
  grep -a '^\[notice\] plates=.' "$ERR" | tr -d '\r' | sed 's/.*=//' | tr ';' '\n' |
    awk -F, 'NF == 4 { r = $1 + $3; b = $2 + $4
                       if (!n++) { x0 = $1; y0 = $2; x1 = r; y1 = b }
                       else { if ($1 < x0) x0 = $1; if ($2 < y0) y0 = $2; if (r > x1) x1 = r; if (b > y1) y1 = b } }
             END { if (n) print x0, y0, x1, y1 }'
}
# Pixels that differ between two pictures outside the notice box (blacked out in both), or inside
# it (0 when there is none).
differing_notice_part() {  # differing_notice_part outside|inside A B
  local x0 y0 x1 y1 op
  read -r x0 y0 x1 y1 <<<"$(notice_box)"
  if [ -z "$x1" ]; then
    if [ "$1" = outside ]; then differing_pixels "$2" "$3"; else echo 0; fi
    return
  fi
  if [ "$1" = outside ]; then
    op=(-fill black -draw "rectangle $x0,$y0 $((x1 - 1)),$((y1 - 1))")
  else
    op=(-crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage)
  fi
  convert "$2" "${op[@]}" "$OUT/$1-a.png"
  convert "$3" "${op[@]}" "$OUT/$1-b.png"
  differing_pixels "$OUT/$1-a.png" "$OUT/$1-b.png"
}
# Whether the program draws no notice plate (its latest "[notice] plates=" line lists none).
no_notice_shown() { [ "$(grep -a '^\[notice\] plates=' "$ERR" | tail -1 | tr -d '\r')" = "[notice] plates=" ]; }
# Waits until the program draws no notice plate.
wait_no_notice() {  # wait_no_notice TIMEOUT
  wait_until "$1" no_notice_shown && return 0
  echo "     a notice is still shown after $1 s"
  return 1
}
differing_outside_notices() { differing_notice_part outside "$@"; }
differing_inside_notices() { differing_notice_part inside "$@"; }
# A picture the program showed equals the F12 PNG outside the notice plates and differs inside them.
check_picture_under_notices() {  # check_picture_under_notices RENDERER WHAT F12_PNG SHOWN_PNG
  local outside inside
  outside=$(differing_outside_notices "$3" "$4")
  inside=$(differing_inside_notices "$3" "$4")
  check "$1 renderer: $2 equals the F12 picture outside the notices ($outside pixels differ)" [ "$outside" = 0 ]
  check "$1 renderer: notices drawn over the picture ($inside pixels differ inside their plates)" [ "$inside" -gt 0 ]
}
# A part of the X screen given in Windows screen pixels as "X Y W H" (as `probe client` prints it).
capture_area() {  # capture_area "X Y W H" OUT.png
  local x y w h
  read -r x y w h <<<"$1"
  xwd -root -silent | convert xwd:- -crop "${w}x${h}+$((DX + x))+$((DY + y))" +repage "$2"
}
# The client area of the host window as the X screen shows it.
capture_client() { capture_area "$(probe client)" "$1"; }
# The wall clock in milliseconds.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
# Waits until AREA ("X Y W H") shows another picture than the one in FILE (the game moved); false
# after TIMEOUT seconds. A capture that cannot be compared counts as no change.
wait_picture_change() {  # wait_picture_change AREA FILE TIMEOUT
  local end=$(($(now_ms) + $3 * 1000)) d
  while :; do
    capture_area "$1" "$OUT/picture-now.png"
    d=$(differing_pixels "$2" "$OUT/picture-now.png")
    [[ $d =~ ^[0-9]+$ ]] && [ "$d" -gt 0 ] && return 0
    [ "$(now_ms)" -lt "$end" ] || { echo "     the picture did not change in $3 s"; return 1; }
    sleep 0.2
  done
}
# Waits until AREA ("X Y W H") has shown one picture, unchanged in every capture, for at least HOLD
# seconds (the game stands still); false after TIMEOUT seconds. The picture goes to FILE.
wait_picture_still() {  # wait_picture_still AREA FILE HOLD TIMEOUT
  local end since t d longest=0
  end=$(($(now_ms) + $4 * 1000))
  capture_area "$1" "$2"
  since=$(now_ms)
  while :; do
    sleep 0.2
    t=$(now_ms)
    capture_area "$1" "$OUT/picture-now.png"
    d=$(differing_pixels "$2" "$OUT/picture-now.png")
    if [ "$d" = 0 ]; then
      [ $((t - since)) -ge $(($3 * 1000)) ] && return 0
      [ $((t - since)) -gt "$longest" ] && longest=$((t - since))
    else
      cp "$OUT/picture-now.png" "$2"
      since=$(now_ms)
    fi
    [ "$t" -lt "$end" ] || { echo "     no picture stayed for $3 s in $4 s (the longest: $longest ms)"; return 1; }
  done
}

# Whether an "[input]" line of the program's trace after line N of its standard error shows coin 1
# (bit 0x01 of the system byte, active low) pressed.
coin_in_trace_after() {  # coin_in_trace_after N
  local v
  for v in $(tail -n +$(($1 + 1)) "$ERR" | tr -d '\r' | grep -a '^\[input\] ' | sed 's/.*system=//'); do
    (((16#$v & 1) == 0)) && return 0
  done
  return 1
}
# Holds KEY in the game window; true once the board has seen coin 1 (within 3 s).
coin_seen_while_held() {  # coin_seen_while_held KEY
  local mark i
  mark=$(wc -l <"$ERR")
  hold_key "$1"
  for ((i = 0; i < 30; i++)); do
    coin_in_trace_after "$mark" && return 0
    sleep 0.1
  done
  echo "     no coin 1 in the input trace after holding $1"
  return 1
}
# Holds KEY in the game window; true when the board saw no coin 1 during it and for 1 s after.
coin_not_seen_while_held() {  # coin_not_seen_while_held KEY
  local mark
  mark=$(wc -l <"$ERR")
  hold_key "$1"
  sleep 1
  if coin_in_trace_after "$mark"; then
    echo "     coin 1 in the input trace after holding $1"
    return 1
  fi
  return 0
}
host_count_above() { [ "$(grep -ac '^\[video\] host-client' "$ERR")" -gt "$1" ]; }
client_size_is() { probe client | grep -q " $1\$"; }
dip_pair() { echo "$(ini_get "$1" DIP SWA),$(ini_get "$1" DIP SWB)"; }
box_says() { probe box | grep -q "$1"; }
# Presses F12 in the run folder DIR's program (OpenGL test build) and waits for its picture and the
# frame read back with it; sets GL_PNG and GL_BACK, false when no new screenshot came.
f12_with_readback() {  # f12_with_readback DIR
  local n
  n=$(shot_count "$1")
  game_keys F12
  wait_new_screenshot "$1" $((n + 1)) || return 1
  sleep 0.3
  GL_PNG=$(ls -t "$1"/screenshots/vtrndk_*.png | head -1)
  GL_BACK=$(ls -t "$1"/screenshots/readback_*.png | head -1)
}
# Waits (TRIES half seconds) for a message box containing TEXT; BOX holds what was last read.
wait_box() {  # wait_box TEXT TRIES
  local i
  BOX=""
  for ((i = 0; i < $2; i++)); do
    BOX=$(probe box)
    grep -q "$1" <<<"$BOX" && return 0
    sleep 0.5
  done
  return 1
}

# A run folder: vtrn.exe with roms/ beside it (and its settings and screenshots).
make_run_dir() {  # make_run_dir DIR [SETS...]
  local dir=$1 s; shift
  mkdir -p "$dir/roms"
  cp "$EXE" "$dir/"
  for s in "$@"; do cp "$ROMS/$s.zip" "$dir/roms/"; done
}
# Starts the program in the background, tracing its input bytes and with the diagnostic lines the
# walk reads (DIAG=0: as a player starts it); its output goes to LOGS (default DIR). Sets WINE_PID
# and ERR (its standard error).
start_program() {  # start_program DIR ARGS...
  local dir=$1 logs=${LOGS:-$1}; shift
  local diag=(VTRN_DIAGNOSTICS=1 VTRN_TRACE_INPUT=1)
  [ "${DIAG:-1}" = 1 ] || diag=()
  ERR=$logs/stderr.txt
  (cd "$dir" && exec env "${diag[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$logs/audio.raw" timeout 600 wine "$dir/vtrn.exe" "$@" \
     >"$logs/stdout.txt" 2>"$ERR") &
  WINE_PID=$!
}
# Waits for the program to end and sets RC to its exit code ("running" after 30 s).
wait_program_end() {
  local i
  RC=running
  for ((i = 0; i < 300; i++)); do
    if ! kill -0 "$WINE_PID" 2>/dev/null; then
      wait "$WINE_PID"
      RC=$?
      return
    fi
    sleep 0.1
  done
}

# A ROM error at start-up: a Win32 message box with the text; closed with Return; exit code 1.
rom_error_box() {  # rom_error_box NAME DIR TEXT
  local name=$1 dir=$2 text=$3
  start_program "$dir"
  wait_box "$text" 60 || true
  check "$name: a Win32 message box says \"$text\"" grep -q "$text" <<<"$BOX"
  grab "$name-box"
  xdotool mousemove 512 384
  keys Return
  wait_program_end
  check "$name: exit code 1 after the box is closed (got $RC)" [ "$RC" = 1 ]
  check "$name: the message also on standard error" grep -qa "$text" "$dir/stderr.txt"
}

run_gui_tests() {
  local T1=$SECONDS
  mkdir -p "$OUT/captures"
  local R=$OUT/session
  make_run_dir "$R" vtrndk vtrnkod
  local INI=$R/vtrnk.ini
  start_program "$R"
  if ! wait_for "$ERR" '^\[menu\] item 4 rect=' 90; then
    bad "the host window with its menu bar came up"; cat "$ERR"; return
  fi
  ok "the host window with its menu bar came up ($((SECONDS - T1)) s)"
  desktop_offset || { bad "Wine's virtual desktop window found"; return; }
  sleep 1
  check "title \"Veltrona Korean - New\"" wait_probe "Veltrona Korean - New" title
  check "Korean menu bar: 파일 설정 게임 설정 치트 도움말" grep -qa '^\[menu\] bar=파일|설정|게임 설정|치트|도움말' "$ERR"
  check "96 DPI: per-monitor DPI aware, every menu bar text fits its item" \
    grep -qaE '^\[dpi\] awareness=per-monitor(-v2)? window-dpi=96 menu-texts-fitting=5/5' "$ERR"
  check "OpenGL renderer active (no fallback)" bash -c "! grep -qa 'OpenGL renderer failed' '$ERR'"
  # Check marks at start: x1, OpenGL, nearest, no scanlines, sound on, not paused, cheats off.
  check "start-up check marks" wait_checked "1 0 1 0 1 1 0 1 0 0" 1101 1102 1107 1106 1110 1120 1121 1401 1001 1501
  grab 01-started-opengl

  # F12 in OpenGL.
  local n
  n=$(shot_count "$R")
  game_keys F12
  check "F12 writes a screenshot (OpenGL)" wait_new_screenshot "$R" "$n"

  # F5 saves a state into slot 0; the file menu's slot items then carry its time (the Win32 items
  # are given the menu tree's new labels when a menu opens).
  game_keys F5
  check "F5 writes the state file of slot 0" wait_for_file "$R/vtrndk-0.sta" 10

  # 파일 > 일시정지 (pointer on the menu bar, keyboard in the popup).
  click_menu 0
  grab 02-file-menu
  check "the Win32 slot items show the saved state's time" slot_items_show_a_time
  keys Down Down Return  # past 열기...
  check "파일 > 일시정지: paused title" wait_probe "Veltrona Korean - New [PAUSE]" title
  check "일시정지 is checked" wait_checked "1" 1001

  # OpenGL presents: the frame read back from the back buffer before the swap (test build) is
  # the F12 picture (paused: the same frame; x1, nearest, no scanlines).
  if f12_with_readback "$R"; then
    local gl_png=$GL_PNG gl_back=$GL_BACK
    cp "$gl_png" "$OUT/captures/03-opengl-f12.png"
    cp "$gl_back" "$OUT/captures/03-opengl-readback.png"
    # The notices (paused, screenshot saved) are drawn over the picture, never into the PNG.
    check_picture_under_notices OpenGL "the presented frame read back" "$gl_png" "$gl_back"
  else
    bad "OpenGL renderer: F12 picture and its read-back written"
  fi

  # 설정 > 렌더러 > Software: the host and its child are created again.
  local hosts
  hosts=$(grep -ac '^\[video\] host-client' "$ERR")
  click_menu 1
  keys Down Down Down Right
  grab 03-settings-renderer-open
  keys Down Return
  check "설정 > 렌더러 > Software saved" wait_ini "$INI" Display Renderer 0
  check "Software checked, OpenGL not" wait_checked "1 0" 1106 1107
  check "the renderer switch re-created the host window" host_count_above "$hosts"
  sleep 1

  # F12 in software: the PNG equals the picture inside the client area (paused: a still frame).
  n=$(shot_count "$R")
  game_keys F12
  if wait_new_screenshot "$R" "$n"; then
    sleep 0.5
    local png
    png=$(newest_screenshot "$R")
    capture_client "$OUT/captures/04-software-client.png"
    cp "$png" "$OUT/captures/04-software-f12.png"
    check_picture_under_notices software "the client area" "$png" "$OUT/captures/04-software-client.png"
  else
    bad "F12 writes a screenshot (software)"
  fi

  # 설정 > 창 크기 > x2.
  click_menu 1
  keys Down Right Down Return
  check "설정 > 창 크기 > x2 saved" wait_ini "$INI" Display Scale 2
  check "x2 checked, x1 not" wait_checked "1 0" 1102 1101
  sleep 1
  check "client area 512 x 448" client_size_is "512 448"

  # 설정 > 스캔라인 > 25%.
  click_menu 1
  keys Down Down Down Down Down Right Down Return
  check "설정 > 스캔라인 > 25% saved" wait_ini "$INI" Display Scanline 25
  check "25% checked, 없음 not" wait_checked "1 0" 1121 1120

  # 설정 > 사운드 사용.
  click_menu 1
  keys Down Down Down Down Down Down Down Down Down Down Return  # past 되감기 사용, 런어헤드 and 창이 비활성일 때 일시정지
  check "설정 > 사운드 사용 off saved" wait_ini "$INI" Audio Enabled 0
  check "사운드 사용 unchecked" wait_checked "0" 1401

  # 설정 > 창이 비활성일 때 일시정지: on (checked and saved), then off again for the steps below.
  click_menu 1
  keys Down Down Down Down Down Down Down Down Down Return
  check "설정 > 창이 비활성일 때 일시정지 on saved" wait_ini "$INI" States PauseOnFocusLoss 1
  check "창이 비활성일 때 일시정지 checked" wait_checked "1" 1634
  click_menu 1
  keys Down Down Down Down Down Down Down Down Down Return
  check "설정 > 창이 비활성일 때 일시정지 off saved" wait_ini "$INI" States PauseOnFocusLoss 0

  # 게임 설정 > 목숨 > 5.
  local dips
  dips=$(dip_pair "$INI")
  click_menu 2
  keys Down Down Down Down Down Right
  grab 05-dip-lives-open
  keys Down Down Return
  check "게임 설정 > 목숨 > 5 checked" wait_checked "1 0" 1762 1760
  check "the DIP switches saved changed (were $dips, now $(dip_pair "$INI"))" [ "$(dip_pair "$INI")" != "$dips" ]

  # 치트 > 치트 기능 사용.
  click_menu 3
  keys Down
  grab 06-cheat-menu
  keys Return
  check "치트 > 치트 기능 사용 saved" wait_ini "$INI" Cheat Enabled 1
  check "치트 기능 사용 checked" wait_checked "1" 1501

  # 설정 > 렌더러 > OpenGL again, and resume.
  click_menu 1
  keys Down Down Down Right Return
  check "back to OpenGL saved" wait_ini "$INI" Display Renderer 1
  check "OpenGL checked again" wait_checked "1 0" 1107 1106
  sleep 1
  click_menu 0
  keys Down Down Return
  check "resumed: title without [PAUSE]" wait_probe "Veltrona Korean - New" title

  # Before the change, key 5 is coin 1 (this also shows the input trace the checks below read).
  game_keys
  check "the default key 5 reaches the board as coin 1" coin_seen_while_held 5

  # 설정 > 입력 설정...: reassign 코인 1 to C.
  click_menu 1
  keys Down Down Down Down Down Down Down Down Down Down Down Return
  if wait_for "$ERR" '^\[keys\] window client-origin=' 20; then
    ok "the key configuration window opened"
    sleep 1
    check "96 DPI: the key window's texts all fit their controls (dpi, clipped: $(key_window_fit))" \
      [ "$(key_window_fit)" = "96 0" ]
    local ko kx ky
    ko=$(grep -a '^\[keys\] window client-origin=' "$ERR" | tail -1 | tr -d '\r' | sed 's/.*=//')
    kx=$((DX + ${ko%,*}))
    ky=$((DY + ${ko#*,}))
    grab 07-key-window
    xdotool mousemove $((kx + 542)) $((ky + 113)) click 1  # 코인 1 (second column, fourth row)
    sleep 0.5
    grab 08-key-window-capturing
    keys c
    check "코인 1 reassigned to C and saved" wait_ini "$INI" Input Coin1 99
    grab 09-key-window-assigned
    xdotool mousemove $((kx + 653)) $((ky + 355)) click 1  # 닫기
    sleep 1
    # The new key works in the game: the board no longer sees coin 1 while 5 is held, and sees it
    # while C is held (the program's input trace lists the bytes the board reads).
    game_keys
    check "the old key 5 no longer reaches the board as coin 1" coin_not_seen_while_held 5
    check "the new key C reaches the board as coin 1" coin_seen_while_held c
  else
    bad "the key configuration window opened"
  fi

  # The keyboard reaches the menu bar from the game: Alt alone, then Down (파일 opens at 열기...),
  # Down and Return (일시정지); F10 the same way back.
  game_keys
  keys alt Down Down Return
  check "Alt, Down, Return from the game: 파일 > 일시정지 (paused title)" wait_probe "Veltrona Korean - New [PAUSE]" title
  keys F10 Down Down Return
  check "F10, Down, Return from the game: resumed" wait_probe "Veltrona Korean - New" title

  # 도움말 > 키 안내: every key in a Win32 message box.
  click_menu 4
  keys Down Return
  sleep 1
  check "도움말 > 키 안내 shows the key list" box_says "Backspace"
  xdotool mousemove 512 384
  keys Return
  sleep 0.5

  # 도움말 > 프로그램 정보: a Win32 message box.
  click_menu 4
  keys Down Down Return
  sleep 1
  check "도움말 > 프로그램 정보 shows a Win32 message box" box_says "프로그램 정보"
  grab 10-about-box
  xdotool mousemove 512 384
  keys Return
  sleep 0.5

  # 파일 > 종료.
  click_menu 0
  keys Up Return
  wait_program_end
  check "파일 > 종료 ends the program with exit code 0 (got $RC)" [ "$RC" = 0 ]
  echo "     settings written at quit:"; tr -d '\r' <"$INI" | grep -E '^(\[|Scale=|Renderer=|Scanline=|Enabled=|SWA=|SWB=|Coin1=)' | sed 's/^/       /'
  check "settings at quit: x2, 25%, OpenGL, sound off, cheats on, 코인 1 = C" bash -c \
    "[ \"\$(tr -d '\r' <'$INI' | grep -cE '^(Scale=2|Scanline=25|Renderer=1|Coin1=99)$')\" = 4 ]"
  check "sound written to the disk audio file while it was on" [ -s "$R/audio.raw" ]
  check "a writable folder keeps everything beside vtrn.exe (no %APPDATA%\\VTRN)" [ ! -e "$(appdata_vtrn)" ]

  # A read-only settings file: the program runs, changes are not saved, the file stays whole.
  chmod a-w "$INI"
  cp "$INI" "$OUT/ini-before.txt"
  start_program "$R"
  if wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    sleep 1
    desktop_offset
    click_menu 1
    keys Down Down Down Down Down Right Down Down Return  # 스캔라인 50%
    sleep 1
    click_menu 0
    keys Up Return
    wait_program_end
    check "read-only settings file: exit code 0 (got $RC)" [ "$RC" = 0 ]
    check "read-only settings file: left unchanged, no temporary file left" \
      bash -c "cmp -s '$INI' '$OUT/ini-before.txt' && ! ls '$R'/*.tmp >/dev/null 2>&1"
  else
    bad "read-only settings file: the program starts"
  fi
  chmod u+w "$INI"

  # ROM errors at start-up.
  local M=$OUT/missing
  make_run_dir "$M"
  rom_error_box missing-set "$M" "ROM 파일을 찾을 수 없습니다"
  local D=$OUT/damaged
  make_run_dir "$D"
  head -c 20000 "$ROMS/vtrndk.zip" >"$D/roms/vtrndk.zip"
  rom_error_box damaged-archive "$D" "ROM 파일을 불러오지 못했습니다"
  echo "     interactive part: $((SECONDS - T1)) s"
}

# The game waiting while another program has the focus, in the Windows program (sourced by
# run_tests.sh after gui_steps.sh, whose helpers it uses). Another program's window is win_probe's
# (`win_probe steal`); what the game shows is read from the X screen.

# Another program's window (win_probe's, 120 x 80 at 900, 0: right of the game's picture in the
# window and in fullscreen) becomes the active one, as when a user switches programs; it ends by
# itself once it loses the focus again. Sets THIEF_PID; false when it did not become active.
THIEF_AREA="900 0 120 80"
steal_focus() {
  local x y
  read -r x y _ <<<"$THIEF_AREA"
  (exec timeout 90 wine "$PROBE" steal "$x" "$y" >/dev/null 2>&1) &
  THIEF_PID=$!
  wait_probe VtrnFocusThief foreground && return 0
  kill "$THIEF_PID" 2>/dev/null
  return 1
}
# Whether AREA ("X Y W H") and the other program's window do not overlap.
clear_of_thief() {  # clear_of_thief AREA
  local x y w h tx ty tw th
  read -r x y w h <<<"$1"
  read -r tx ty tw th <<<"$THIEF_AREA"
  [ $((x + w)) -le "$tx" ] || [ "$x" -ge $((tx + tw)) ] || [ $((y + h)) -le "$ty" ] || [ "$y" -ge $((ty + th)) ]
}
# A click at X, Y (Windows screen pixels; default: the middle of the client area) makes the
# program's window of class CLASS active again; the other program's window then ends.
give_focus_back() {  # give_focus_back CLASS [X Y]
  local x=${2:-} y=${3:-} cx cy w h i
  if [ -z "$x" ]; then
    read -r cx cy w h <<<"$(probe client)"
    x=$((cx + w / 2)) y=$((cy + h / 2))
  fi
  xdotool mousemove $((DX + x)) $((DY + y)) click 1
  if wait_probe "$1" foreground; then
    for ((i = 0; i < 100; i++)); do
      kill -0 "$THIEF_PID" 2>/dev/null || { wait "$THIEF_PID"; return 0; }
      sleep 0.1
    done
    echo "     the other program's window did not end"
  fi
  kill "$THIEF_PID" 2>/dev/null
  return 1
}

# The game runs on in AREA ("X Y W H"): no notice left over the picture, then the picture changes.
game_moves() {  # game_moves AREA NAME
  wait_no_notice 10 && capture_area "$1" "$OUT/captures/$2.png" && wait_picture_change "$1" "$OUT/captures/$2.png" 10
}
# Whether the latest video line is that of fullscreen (no host window; the game's window covers the
# 1024 x 768 desktop).
in_fullscreen() {
  grep -a '^\[video\] host-client=' "$ERR" | tail -1 | grep -q '^\[video\] host-client=0x0 child-client=1024x768 '
}
# Colours in a picture (the game's has a dozen or more; the bare desktop one).
colour_count() { convert "$1" -format %k info: 2>/dev/null || echo 0; }
# With the setting on and the game running in AREA: another program's window takes the focus, the
# game stands still (one picture for 2 s, not a bare desktop), a click into AREA gives the program's
# window of class CLASS the focus back and the game goes on. WHERE names the case.
check_held_without_focus() {  # check_held_without_focus WHERE AREA CLASS CAPTURE_PREFIX
  local held=$OUT/captures/$4-held.png x y w h
  read -r x y w h <<<"$2"
  check "focus, $1: the other program's window ($THIEF_AREA) leaves the game's picture ($2) uncovered" clear_of_thief "$2"
  check "focus, $1: the game moves while its window is active" game_moves "$2" "$4-before"
  if ! steal_focus; then
    bad "focus, $1: another program's window became active"
    return
  fi
  ok "focus, $1: another program's window became active"
  check "focus away, $1: the game stands still (one picture for 2 s)" wait_picture_still "$2" "$held" 2 15
  check "focus away, $1: what stood still is the game's picture ($(colour_count "$held") colours)" \
    [ "$(colour_count "$held")" -ge 4 ]
  grab "$4-held-screen"
  check "focus back, $1: a click makes the game's window active again" give_focus_back "$3" $((x + w / 2)) $((y + h / 2))
  check "focus back, $1: the game goes on" game_moves "$2" "$4-back"
}

# 창이 비활성일 때 일시정지: with it on, the game stands still while another program's window is
# active (WM_ACTIVATEAPP in the window, SDL's focus events in fullscreen) and goes on when the game
# is clicked again; turned off in the menu, the game runs on without the focus. The demo's attract
# mode changes the picture all the time; the software renderer's picture is what the X screen shows.
run_focus_loss_test() {
  local G=$OUT/focus-loss client
  make_run_dir "$G" vtrndk
  printf '[Display]\r\nRenderer=0\r\nScale=1\r\n\r\n[States]\r\nPauseOnFocusLoss=1\r\n' >"$G/vtrnk.ini"
  start_program "$G"
  if ! wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    bad "focus: the program starts"; return
  fi
  desktop_offset
  check "focus: 창이 비활성일 때 일시정지 checked from the settings file" wait_checked "1" 1634
  client=$(probe client)
  check_held_without_focus "window" "$client" VtrnHostWindow 70-focus-window
  # Fullscreen on the 1024 x 768 desktop: the part left of the other program's window holds the
  # picture (x3, 768 x 672, centred).
  game_keys F11
  if wait_until 10 in_fullscreen; then
    check_held_without_focus "fullscreen" "0 0 900 768" SDL_app 71-focus-fullscreen
  else
    bad "focus: F11 gives fullscreen"
  fi
  keys Escape
  check "focus: Esc leaves fullscreen" wait_until 10 client_size_is "256 224"
  # 설정 > 창이 비활성일 때 일시정지 off: without the focus the game runs on.
  click_menu 1
  keys Down Down Down Down Down Down Down Down Down Return
  check "focus: 설정 > 창이 비활성일 때 일시정지 off saved" wait_ini "$G/vtrnk.ini" States PauseOnFocusLoss 0
  check "focus: 창이 비활성일 때 일시정지 unchecked" wait_checked "0" 1634
  client=$(probe client)
  if steal_focus; then
    check "focus away, setting off: the game runs on" game_moves "$client" 72-focus-off-away
    check "focus back, setting off: a click makes the game's window active again" give_focus_back VtrnHostWindow
  else
    bad "focus, setting off: another program's window became active"
  fi
  quit_by_menu
  check "focus: exit code 0 (got $RC)" [ "$RC" = 0 ]
}

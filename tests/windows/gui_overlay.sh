# The overlay of the Windows program (sourced by run_tests.sh after gui_steps.sh, whose helpers it
# uses): while recording, a red indicator plate at the picture's top-right below the game's score
# rows; what both renderers show equals the F12 picture outside the notice and indicator plates
# (software: the client area; OpenGL: the frame read back before the swap); the notice
# plates stay off the game's status row and grow with the window's scale (x1, then x2).

# The plates of the latest "[TAG] plates=X,Y,W,H;..." line, one "X Y W H" per line.
latest_plates() {  # latest_plates TAG
  grep -a "^\[$1\] plates=" "$ERR" | tail -1 | tr -d '\r' | sed 's/.*=//' | tr ';' '\n' | tr ',' ' ' | grep .
}
# The client area against the F12 picture with the notice box and the latest indicators blacked
# out in both (outside), or inside the indicator plate alone (inside).
differing_around_indicator() {  # differing_around_indicator outside|inside F12 SHOWN
  local ix iy iw ih nx0 ny0 nx1 ny1 op
  read -r ix iy iw ih <<<"$(latest_plates indicator | head -1)"
  read -r nx0 ny0 nx1 ny1 <<<"$(notice_box)"
  [ -n "$ih" ] || { echo none; return; }
  if [ "$1" = outside ]; then
    op=(-fill black -draw "rectangle $ix,$iy $((ix + iw - 1)),$((iy + ih - 1))")
    [ -n "$ny1" ] && op+=(-draw "rectangle $nx0,$ny0 $((nx1 - 1)),$((ny1 - 1))")
  else
    op=(-crop "${iw}x${ih}+$ix+$iy" +repage)
  fi
  convert "$2" "${op[@]}" "$OUT/indicator-$1-a.png"
  convert "$3" "${op[@]}" "$OUT/indicator-$1-b.png"
  differing_pixels "$OUT/indicator-$1-a.png" "$OUT/indicator-$1-b.png"
}
# The height of the lowest plate of the latest line (a one-line notice: which notices are still up
# depends on timing, and some wrap), and the bottom edge of the lowest plate.
one_line_notice_plate() {
  latest_plates notice | awk 'NR == 1 || $4 < h { h = $4 } $2 + $4 > b { b = $2 + $4 } END { print h, b }'
}

run_overlay_test() {
  local P=$OUT/overlay
  make_run_dir "$P" vtrndk
  printf '[Display]\r\nRenderer=0\r\nScale=1\r\n' >"$P/vtrnk.ini"
  start_program "$P" --record walk.rec
  if ! wait_for "$ERR" '^\[indicator\] plates=.' 60; then
    bad "overlay: the recording indicator is drawn"; return
  fi
  sleep 1
  desktop_offset
  local ix iy iw ih
  read -r ix iy iw ih <<<"$(latest_plates indicator)"
  check "overlay: one indicator plate at the picture's top-right below the score rows ($ix,$iy ${iw}x$ih)" \
    bash -c "[ $(latest_plates indicator | wc -l) = 1 ] && [ $((ix + iw)) -le 256 ] && [ $((ix + iw)) -ge 248 ] && [ $iy -ge 16 ] && [ $iy -le 24 ]"
  game_keys p
  check "overlay: paused while recording" wait_probe "Veltrona Korean - New [PAUSE] [REC]" title
  local n png outside inside h1 b1 h2 b2
  n=$(shot_count "$P")
  game_keys F12
  if wait_new_screenshot "$P" "$n"; then
    sleep 0.5
    png=$(newest_screenshot "$P")
    capture_client "$OUT/captures/60-overlay-client.png"
    cp "$png" "$OUT/captures/60-overlay-f12.png"
    outside=$(differing_around_indicator outside "$png" "$OUT/captures/60-overlay-client.png")
    inside=$(differing_around_indicator inside "$png" "$OUT/captures/60-overlay-client.png")
    check "overlay: the client area equals the F12 picture outside the plates ($outside pixels differ)" [ "$outside" = 0 ]
    check "overlay: the indicator is drawn, never in the F12 picture ($inside pixels differ inside it)" \
      bash -c "[ '$inside' != none ] && [ '${inside:-0}' -gt 100 ]"
  else
    bad "overlay: F12 writes a screenshot"
  fi
  # OpenGL: the frame read back before the swap (test build) against its F12 picture.
  click_menu 1
  keys Down Down Down Right Return
  check "overlay: 설정 > 렌더러 > OpenGL saved" wait_ini "$P/vtrnk.ini" Display Renderer 1
  sleep 1
  if f12_with_readback "$P"; then
    local gl_png=$GL_PNG gl_back=$GL_BACK
    cp "$gl_back" "$OUT/captures/61-overlay-opengl-readback.png"
    outside=$(differing_around_indicator outside "$gl_png" "$gl_back")
    inside=$(differing_around_indicator inside "$gl_png" "$gl_back")
    check "overlay, OpenGL: the presented frame equals the F12 picture outside the plates ($outside pixels differ)" \
      [ "$outside" = 0 ]
    check "overlay, OpenGL: the indicator is drawn, never in the F12 picture ($inside pixels differ inside it)" \
      bash -c "[ '$inside' != none ] && [ '${inside:-0}' -gt 100 ]"
  else
    bad "overlay, OpenGL: F12 picture and its read-back written"
  fi
  # x1: a one-line notice plate takes 4-12 % of the picture's 224 rows, above the status row.
  read -r h1 b1 <<<"$(one_line_notice_plate)"
  check "overlay x1: notice plate ${h1} of 224 rows, ending at row $b1 (status row from 216)" \
    bash -c "[ $((h1 * 100)) -le $((224 * 12)) ] && [ $((h1 * 100)) -ge $((224 * 4)) ] && [ $b1 -le 216 ]"
  # x2: the window-size notice's plate grows with the picture.
  click_menu 1
  keys Down Right Down Return
  check "overlay: 설정 > 창 크기 > x2 saved" wait_ini "$P/vtrnk.ini" Display Scale 2
  sleep 1
  read -r h2 b2 <<<"$(one_line_notice_plate)"
  check "overlay x2: notice plate ${h2} of 448 rows (x1: $h1), ending at row $b2 (status row from 432)" \
    bash -c "[ $((h2 * 10)) -ge $((h1 * 14)) ] && [ $((h2 * 100)) -le $((448 * 12)) ] && [ $b2 -le 432 ]"
  quit_by_menu
  check "overlay: exit code 0 (got $RC)" [ "$RC" = 0 ]
  check "overlay: the recording written at quit" [ -s "$P/walk.rec" ]
}

# More interactive Windows tests (sourced by run_tests.sh after gui_steps.sh, whose helpers they
# use): a player's start without the diagnostic lines, the program at 144 DPI, and the program in
# a folder that takes no new files (a read-only mount, as under Program Files).

# The diagnostic lines only the automated walks read.
walk_only_lines() { grep -aE '^\[(menu|keys|notice|indicator|dpi|console|pointer)\] |^\[video\] host-client=.* at ' "$1"; }

# Started as a player starts it (no diagnostic variable) and quit with Escape: no walk-only lines.
run_player_start_test() {
  local P=$OUT/player
  make_run_dir "$P" vtrndk
  DIAG=0 start_program "$P"
  if ! wait_probe "Veltrona Korean - New" title; then
    bad "a player's start: the window comes up"; return
  fi
  sleep 1
  desktop_offset
  game_keys Escape
  wait_program_end
  check "a player's start: Esc quits with exit code 0 (got $RC)" [ "$RC" = 0 ]
  check "a player's start prints none of the walk's diagnostic lines ($(walk_only_lines "$ERR" | wc -l) found)" \
    bash -c "! grep -qaE '^\[(menu|keys|notice|indicator|dpi|console|pointer)\] |^\[video\] host-client=.* at ' '$ERR'"
  # The game pad and video reports are diagnostics too: printed only with VTRN_DIAGNOSTICS=1.
  check "a player's start prints no game pad or video report" bash -c "! grep -qaE '^\[(pad|video)\] ' '$ERR'"
}

# The system DPI of the Wine prefix (Wine reads it when its processes start).
set_log_pixels() {  # set_log_pixels DPI
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  DISPLAY= wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  DISPLAY= wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w 2>/dev/null
}

# The key window's texts against their controls, from its diagnostic line: "DPI CLIPPED".
key_window_fit() { grep -a '^\[keys\] dpi=' "$ERR" | tail -1 | tr -d '\r' | sed 's/.*dpi=\([0-9]*\) texts=[0-9]* clipped=\([0-9]*\).*/\1 \2/'; }

# The same window at 144 DPI (150 %): the picture in whole physical pixels, the menu bar and the
# key window laid out for the DPI with no clipped text; captures kept.
run_dpi_test() {
  local Q=$OUT/dpi144
  make_run_dir "$Q" vtrndk
  set_log_pixels 144
  start_program "$Q"
  if wait_for "$ERR" '^\[menu\] item 4 rect=' 90; then
    desktop_offset
    sleep 1
    local line
    line=$(grep -a '^\[dpi\] ' "$ERR" | tail -1 | tr -d '\r')
    echo "     $line"
    # Wine 8 takes the manifest's "PerMonitorV2" for per-monitor (v1); Windows 10/11 for v2.
    check "144 DPI: the program is per-monitor DPI aware and sees 144 DPI" \
      grep -qE '^\[dpi\] awareness=per-monitor(-v2)? window-dpi=144 ' <<<"$line"
    check "144 DPI: every menu bar text fits its item" grep -q 'menu-texts-fitting=5/5$' <<<"$line"
    check "144 DPI: x1 client area is 256 x 224 physical pixels" client_size_is "256 224"
    grab 20-dpi144-started
    click_menu 1
    grab 21-dpi144-settings-menu
    keys Down Down Down Down Down Down Down Down Down Down Down Return
    if wait_for "$ERR" '^\[keys\] dpi=' 20; then
      sleep 1
      grab 22-dpi144-key-window
      check "144 DPI: the key window's texts all fit their controls (dpi, clipped: $(key_window_fit))" \
        [ "$(key_window_fit)" = "144 0" ]
      keys Escape
      sleep 0.5
    else
      bad "144 DPI: the key window opened"
    fi
    click_menu 0
    keys Up Return
    wait_program_end
    check "144 DPI: quits with exit code 0 (got $RC)" [ "$RC" = 0 ]
  else
    bad "144 DPI: the host window came up"
  fi
  set_log_pixels 96
}

no_folder_notice() { ! probe box | grep -q '파일 저장 위치'; }
# The per-user folder for settings in the Wine prefix (%APPDATA%\VTRN).
appdata_vtrn() { echo "$(readlink -f "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming")/VTRN"; }

# The per-user folders of the kept prefix as new (an earlier run may have left files there).
forget_user_folders() {
  rm -rf "$(appdata_vtrn)" "$(readlink -f "$WINEPREFIX/drive_c/users/$(whoami)/Pictures")/VTRN"
}

# The unpacked folder mounted read-only: settings, a slot and a screenshot go to the prefix's
# %APPDATA%\VTRN and Pictures\VTRN, a notice says so once, and they are there after a restart.
run_read_only_folder_test() {
  local S=$OUT/readonly-src RO=$OUT/readonly L=$OUT/readonly-logs user
  make_run_dir "$S" vtrndk
  mkdir -p "$RO" "$L"
  if ! mount --bind "$S" "$RO" 2>"$L/mount.txt" || ! mount -o remount,ro,bind "$RO" 2>>"$L/mount.txt"; then
    umount "$RO" 2>/dev/null
    echo "     read-only folder: not tested, a read-only mount is not permitted here: $(head -1 "$L/mount.txt")"
    return
  fi
  user=$(whoami)
  local appdata pictures
  appdata=$(appdata_vtrn)
  pictures=$(readlink -f "$WINEPREFIX/drive_c/users/$user/Pictures")/VTRN
  forget_user_folders
  LOGS=$L start_program "$RO"
  wait_box "파일 저장 위치" 60 || true
  check "read-only folder: a notice says where the files go" grep -q "VTRN" <<<"$BOX"
  grab 30-readonly-notice
  xdotool mousemove 512 384
  keys Return
  if wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    sleep 1
    desktop_offset
    local n
    n=$(ls "$pictures"/*.png 2>/dev/null | wc -l)
    game_keys F12 F5
    sleep 1
    check "read-only folder: F12 writes the screenshot into Pictures\\VTRN" \
      bash -c "[ \$(ls '$pictures'/*.png 2>/dev/null | wc -l) -gt $n ]"
    check "read-only folder: F5 writes slot 0 into %APPDATA%\\VTRN" wait_for_file "$appdata/vtrndk-0.sta" 10
    click_menu 1
    keys Down Right Down Return
    check "read-only folder: x2 saved in %APPDATA%\\VTRN\\vtrnk.ini" wait_ini "$appdata/vtrnk.ini" Display Scale 2
    click_menu 0
    keys Up Return
    wait_program_end
    check "read-only folder: exit code 0 (got $RC)" [ "$RC" = 0 ]
  else
    bad "read-only folder: the program starts"
  fi
  # Started again: the settings are read back from there and the notice is not shown again.
  LOGS=$L start_program "$RO"
  if wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    sleep 1
    check "read-only folder, restarted: the saved x2 applies (client 512 x 448)" client_size_is "512 448"
    check "read-only folder, restarted: no notice the second time" no_folder_notice
    desktop_offset
    click_menu 0
    keys Up Return
    wait_program_end
  else
    bad "read-only folder, restarted: the program starts"
  fi
  check "read-only folder: nothing was written beside vtrn.exe" \
    bash -c "[ \"\$(ls -A '$S' | sort | tr '\n' ' ')\" = 'roms vtrn.exe ' ]"
  umount "$RO"
  forget_user_folders
}

# The host window's outer rectangle's top-left corner: "X Y".
window_corner() { probe window | awk '{ print $1, $2 }'; }
quit_by_menu() { desktop_offset; click_menu 0; keys Up Return; wait_program_end; }

# On the 1024 x 768 desktop: x4 is greyed, a kept x4 starts at x3, the kept window position comes
# back, and a position on no monitor is not used.
run_window_fit_test() {
  local W=$OUT/window-fit
  make_run_dir "$W" vtrndk
  printf '[Display]\nScale=4\n\n[States]\nWindowX=120\nWindowY=10\n' >"$W/vtrnk.ini"
  start_program "$W"
  if ! wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    bad "window fit: the program starts"; return
  fi
  sleep 1
  check "1024 x 768 desktop: x4 (1104) greyed in the menu, the others not" \
    [ "$(grep -a '^\[menu\] greyed=' "$ERR" | tail -1 | tr -d '\r')" = "[menu] greyed=1104" ]
  check "a kept x4 that does not fit starts at x3 (client 768 x 672)" client_size_is "768 672"
  check "the kept window position comes back (120 10, got $(window_corner))" [ "$(window_corner)" = "120 10" ]
  probe move 150 60
  sleep 1
  # The menu bar's logged place is the old one: quit with Esc in the game instead.
  desktop_offset
  game_keys Escape
  wait_program_end
  local kept
  kept="$(ini_get "$W/vtrnk.ini" States WindowX),$(ini_get "$W/vtrnk.ini" States WindowY)"
  check "a moved window's position is kept at quit (WindowX,WindowY 150,60; got $kept)" [ "$kept" = 150,60 ]
  # A kept position on no monitor (a screen unplugged since): the window opens centred instead.
  sed -i 's/^WindowX=.*/WindowX=5000/' "$W/vtrnk.ini"
  start_program "$W"
  if wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    sleep 1
    local x y
    read -r x y <<<"$(window_corner)"
    check "a kept position on no monitor is not used (window at $x $y)" bash -c "[ '$x' -ge 0 ] && [ '$x' -lt 1024 ]"
    quit_by_menu
  else
    bad "window fit: the program starts again"
  fi
}

# A Linux path as Wine's Z: drive path.
wine_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Opening sets while the game runs: a dropped archive (WM_DROPFILES, made by the test build),
# a dropped damaged archive (error box, the game goes on), 파일 > 열기... with Wine's file dialog,
# and a recent set from the file menu.
run_open_set_test() {
  local O=$OUT/open-set
  make_run_dir "$O" vtrndk
  mkdir -p "$O/다른 폴더"
  cp "$ROMS/vtrnkod.zip" "$O/다른 폴더/"
  head -c 20000 "$ROMS/vtrndk.zip" >"$O/다른 폴더/broken.zip"
  local kod broken dk
  kod=$(wine_path "$O/다른 폴더/vtrnkod.zip")
  broken=$(wine_path "$O/다른 폴더/broken.zip")
  dk=$(wine_path "$O/roms/vtrndk.zip")
  VTRN_TEST_DROP="$kod|$broken" start_program "$O"
  if ! wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    bad "open sets: the program starts"; return
  fi
  sleep 1
  desktop_offset
  probe drop 0
  check "a dropped vtrnkod.zip (from a Korean folder) is loaded: title Old" wait_probe "Veltrona Korean - Old" title
  probe drop 1  # returns at once: the box comes from the main loop
  wait_box "broken.zip" 40 || true
  check "a dropped damaged archive: an error box names it" grep -q "broken.zip" <<<"$BOX"
  grab 40-open-set-error-box
  xdotool mousemove 512 384
  keys Return
  check "after the failed set the game runs on with the set it had (title Old)" wait_probe "Veltrona Korean - Old" title
  # 파일 > 열기...: Wine's file dialog, the file name typed into it.
  click_menu 0
  grab 41-file-menu-with-open
  keys Down Return
  sleep 2
  grab 42-open-dialog
  xdotool type --delay 20 "$dk"
  keys Return
  check "파일 > 열기... with the file dialog loads the chosen vtrndk.zip: title New" wait_probe "Veltrona Korean - New" title
  # The second recent set (vtrnkod.zip) from the file menu.
  click_menu 0
  keys Down Down Down Return
  check "파일 > the second recent set loads vtrnkod.zip again: title Old" wait_probe "Veltrona Korean - Old" title
  quit_by_menu
  check "open sets: exit code 0 (got $RC)" [ "$RC" = 0 ]
  local recent
  recent="$(ini_get "$O/vtrnk.ini" States Recent1)|$(ini_get "$O/vtrnk.ini" States Recent2)"
  check "the recent sets are kept in the settings, newest first" [ "$recent" = "$kod|$dk" ]
}

# Fullscreen (F11): Alt and F10 reach the menu bar (in a strip along the top of the screen), the
# pointer at the top edge shows it, and the pointer hides after two seconds without motion.
run_fullscreen_menu_test() {
  local F=$OUT/fullscreen
  make_run_dir "$F" vtrndk
  start_program "$F"
  if ! wait_for "$ERR" '^\[menu\] item 4 rect=' 60; then
    bad "fullscreen: the program starts"; return
  fi
  sleep 1
  desktop_offset
  game_keys F11
  sleep 2
  keys alt Down Down Return
  check "fullscreen: Alt, Down, Down, Return gives 파일 > 일시정지" wait_checked "1" 1001
  grab 50-fullscreen-paused-by-alt
  keys F10 Down Down Return
  check "fullscreen: F10, Down, Down, Return resumes" wait_checked "0" 1001
  xdotool mousemove $((DX + 500)) $((DY + 300))
  sleep 0.5
  xdotool mousemove $((DX + 300)) "$DY"
  check "fullscreen: the pointer at the top edge shows the menu bar" wait_probe "shown" strip
  grab 51-fullscreen-menu-strip
  xdotool mousemove $((DX + 300)) $((DY + 400))
  check "fullscreen: the menu bar goes when the pointer leaves the top" wait_probe "hidden" strip
  local mark
  mark=$(wc -l <"$ERR")
  sleep 3
  check "fullscreen: the pointer hides after two seconds without motion" \
    bash -c "tail -n +$((mark + 1)) '$ERR' | grep -qa '^\[pointer\] hidden'"
  mark=$(wc -l <"$ERR")
  xdotool mousemove $((DX + 320)) $((DY + 410))
  sleep 1
  check "fullscreen: a motion shows the pointer again" \
    bash -c "tail -n +$((mark + 1)) '$ERR' | grep -qa '^\[pointer\] shown'"
  keys Escape
  sleep 2
  quit_by_menu
  check "fullscreen: exit code 0 after leaving fullscreen (got $RC)" [ "$RC" = 0 ]
}

#!/usr/bin/env bash
# The core in Debian's RetroArch, on a private Xvfb, with a configuration of the test's own
# (audio off, HOME in a scratch folder, no lobby or port mapping):
#  - the screenshot after N frames equals the headless run's picture of frame N;
#  - run-ahead (2 frames) and rewind on: both start (no "cannot save states" warning), and the
#    picture shown after N frames is the headless run's frame N + 2; the same with run-ahead's
#    second instance (a second copy of the core runs the frames ahead);
#  - netplay: a host and a client on 127.0.0.1, both checking every 30th frame, run over 1,200
#    frames together; neither log reports a desync, and the two boards' states (logged every 30th
#    frame by the core's test build) are equal frame by frame. A control run forces a desync (the
#    host flips a work RAM byte after frame 600): the states differ there, and RetroArch's check
#    finds it and gives the client the host's state, after which they are equal again. (RetroArch
#    1.14 logs nothing when its check finds a difference: with --check-frames it asks the host for
#    its state at once, silently. So the states themselves are compared.)
#  - netplay with the client's core options on Difficulty Hard and the host's on Easy: RetroArch
#    gives the joining client the host's state, the client's core says that state's switches
#    (Easy) differ from its options and keeps them (the options apply only when changed), and the
#    states of both sides are equal frame by frame (before, the client set its own switches again
#    every frame and no state ever matched);
#  - --record: the video decodes with ffprobe at 256 x 224, one frame per frame run, at 60.096 Hz.
# Usage: bash tests/hosts/libretro/retroarch_test.sh BUILD_DIR      (exit 77: RetroArch not installed)
set -u
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
CORE=$BUILD/libretro/vtrn_libretro.so
TEST_CORE=$BUILD/tests/hosts/libretro/vtrn_test_libretro.so  # the core plus the netplay check's hooks
ROM=$BUILD/roms/vtrndk.zip
for tool in retroarch ffprobe dbus-run-session Xvfb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3  # Debian's, with python3-pil
S=$(mktemp -d)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$S"; }
trap cleanup EXIT
fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }

# A private X display (its number chosen by the server).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$S/display" 2>"$S/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$S/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$S/display")
export DISPLAY

mkdir -p "$S/info" "$S/shots"
cp "$ROOT/dist/libretro/vtrn_libretro.info" "$S/info/"
cat >"$S/retroarch.cfg" <<CFG
audio_driver = "null"
audio_enable = "false"
video_driver = "gl"
video_vsync = "false"
video_gpu_screenshot = "false"
menu_driver = "rgui"
config_save_on_exit = "false"
pause_nonactive = "false"
libretro_directory = "$BUILD/libretro"
libretro_info_path = "$S/info"
core_info_cache_enable = "false"
screenshot_directory = "$S/shots"
savestate_directory = "$S"
savefile_directory = "$S"
system_directory = "$S"
netplay_public_announce = "false"
netplay_nat_traversal = "false"
netplay_use_mitm_server = "false"
log_verbosity = "true"
CFG
cp "$S/retroarch.cfg" "$S/run-ahead.cfg"
cat >>"$S/run-ahead.cfg" <<CFG
run_ahead_enabled = "true"
run_ahead_frames = "2"
run_ahead_secondary_instance = "false"
rewind_enable = "true"
CFG
sed 's|^run_ahead_secondary_instance = .*|run_ahead_secondary_instance = "true"|' "$S/run-ahead.cfg" >"$S/second-instance.cfg"

# The netplay runs load the test build: its folder is RetroArch's core folder (RetroArch knows a
# core's states are deterministic only from the info file of a core in that folder).
sed "s|^libretro_directory = .*|libretro_directory = \"$(dirname "$TEST_CORE")\"|" "$S/retroarch.cfg" >"$S/netplay.cfg"
# The "options" run's client has core options that say Difficulty Hard (the host keeps the
# default, Easy).
# (RetroArch keeps them in HOME/.config/retroarch/config/CORE/CORE.opt; each run has its own HOME.)
mkdir -p "$S/home-options-client/.config/retroarch/config/VTRN"
echo 'vtrn_difficulty = "hard"' >"$S/home-options-client/.config/retroarch/config/VTRN/VTRN.opt"
cp "$ROOT/dist/libretro/vtrn_libretro.info" "$S/info/$(basename "$TEST_CORE" .so).info"

# [RUN_CORE=FILE] retroarch_run NAME CONFIG ARGS...: one RetroArch with its own HOME; log in $S/NAME.log.
retroarch_run() {
  local name=$1 config=$2
  shift 2
  mkdir -p "$S/home-$name"
  HOME=$S/home-$name timeout 90 dbus-run-session -- retroarch --config="$config" -L "${RUN_CORE:-$CORE}" "$ROM" -v \
    --log-file="$S/$name.log" "$@" >"$S/$name.out" 2>&1
}
headless_picture() {  # headless_picture FRAME
  "$BUILD/vtrn" "$ROM" --headless "$1" --hashes | sed -n "s/^  hash $1 picture=\([0-9a-f]*\) .*/\1/p"
}
N=300

# ---------------------------------------------------------------- screenshot after N frames
t=$SECONDS
retroarch_run shot "$S/retroarch.cfg" --max-frames=$N --max-frames-ss --max-frames-ss-path="$S/shot.png"; rc=$?
want="256 224 $(headless_picture $N)"
got=$("$PY" "$ROOT/tests/hosts/libretro/picture_hash.py" "$S/shot.png" 2>/dev/null)
[ "$rc" = 0 ] && [ "$got" = "$want" ] &&
  ok "screenshot after $N frames = headless frame $N ($got, $((SECONDS - t)) s)" ||
  bad "screenshot after $N frames: exit $rc, got '$got', headless '$want'"

# ---------------------------------------------------------------- run-ahead and rewind
t=$SECONDS
retroarch_run ahead "$S/run-ahead.cfg" --max-frames=$N --max-frames-ss --max-frames-ss-path="$S/ahead.png"; rc=$?
warnings=$(grep -ciE "lacks .*save state|does not support save states|unavailable because" "$S/ahead.log")
want="256 224 $(headless_picture $((N + 2)))"
got=$("$PY" "$ROOT/tests/hosts/libretro/picture_hash.py" "$S/ahead.png" 2>/dev/null)
[ "$rc" = 0 ] && [ "$warnings" = 0 ] && grep -q "Initializing rewind buffer" "$S/ahead.log" &&
  ok "run-ahead 2 and rewind on: no save-state warning, rewind buffer made ($((SECONDS - t)) s)" ||
  { bad "run-ahead and rewind: exit $rc, $warnings warning(s)"; grep -iE "rewind|run-ahead" "$S/ahead.log"; }
[ "$got" = "$want" ] && ok "with run-ahead 2 the picture after $N frames is headless frame $((N + 2))" ||
  bad "run-ahead picture: got '$got', headless frame $((N + 2)) '$want'"

t=$SECONDS
retroarch_run second "$S/second-instance.cfg" --max-frames=$N --max-frames-ss --max-frames-ss-path="$S/second.png"; rc=$?
got=$("$PY" "$ROOT/tests/hosts/libretro/picture_hash.py" "$S/second.png" 2>/dev/null)
# The second instance is a second copy of the core: it loads the set too (two "loaded" lines).
loads=$(grep -c '\[VTRN\] loaded' "$S/second.log")
[ "$rc" = 0 ] && [ "$got" = "$want" ] && [ "$loads" -ge 2 ] &&
  ok "run-ahead 2 with the second instance: the picture after $N frames is headless frame $((N + 2)), as with one instance ($((SECONDS - t)) s)" ||
  bad "run-ahead with the second instance: exit $rc, $loads load(s) of the set, got '$got', headless frame $((N + 2)) '$want'"

# ---------------------------------------------------------------- netplay on 127.0.0.1
# netplay NAME [DESYNC_FRAME]: a host and a client of the test build on a free port, both checking
# every 30th frame, the client for 2,100 of RetroArch's frames (some are waits, not board frames),
# the host long enough to see the client leave; each side logs its state CRCs to $S/NAME-SIDE.crc.
# Sets np_ok (both ran and met), np_log_desyncs (RetroArch's desync lines) and, from the states of
# the frames both logged (the last line of a frame run again after a rollback; not the last
# 60 frames, which one side may have run ahead alone), np_compared, np_differ, np_last_differ and
# np_end (the last frame compared).
netplay() {
  local name=$1 desync=${2:-} port host_pid host_rc client_rc
  port=$("$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  RUN_CORE=$TEST_CORE VTRN_TEST_STATE_LOG=$S/$name-host.crc VTRN_TEST_DESYNC_FRAME=$desync \
    retroarch_run "$name-host" "$S/netplay.cfg" --host --port="$port" --check-frames=30 --max-frames=3000 --nick=host &
  host_pid=$!
  for _ in $(seq 100); do grep -q "You have joined as player 1" "$S/$name-host.log" 2>/dev/null && break; sleep 0.1; done
  RUN_CORE=$TEST_CORE VTRN_TEST_STATE_LOG=$S/$name-client.crc \
    retroarch_run "$name-client" "$S/netplay.cfg" --connect=127.0.0.1 --port="$port" --check-frames=30 \
    --max-frames=2100 --nick=client
  client_rc=$?
  wait "$host_pid"
  host_rc=$?
  np_ok=0
  [ "$host_rc$client_rc" = 00 ] && grep -q "Connected to" "$S/$name-client.log" &&
    grep -q "has joined as player 2" "$S/$name-host.log" && grep -q "has disconnected" "$S/$name-host.log" && np_ok=1
  np_log_desyncs=$(cat "$S/$name-host.log" "$S/$name-client.log" | grep -ciE "desync|crcs? mismatch")
  read -r np_compared np_differ np_last_differ np_end < <(awk '
    FNR == 1 { side++ }
    { crc[side, $1] = $2; if ($1 > last[side]) last[side] = $1 }
    END {
      end = (last[1] < last[2] ? last[1] : last[2]) - 60
      for (key in crc) {
        split(key, k, SUBSEP)
        frame = k[2]
        if (k[1] != 1 || frame > end || !((2, frame) in crc)) continue
        compared++
        if (crc[1, frame] != crc[2, frame]) { differ++; if (frame > last_differ) last_differ = frame }
      }
      print compared + 0, differ + 0, last_differ + 0, end
    }' "$S/$name-host.crc" "$S/$name-client.crc" 2>/dev/null)
  [ "${np_end:-}" != "" ] || { np_compared=0; np_differ=0; np_last_differ=0; np_end=0; }
  echo "  netplay $name: host exit $host_rc, client exit $client_rc; states of $np_compared frames up to frame $np_end" \
    "compared, $np_differ differ (last $np_last_differ); $np_log_desyncs desync line(s) in the logs"
}

t=$SECONDS
netplay play
if [ "$np_ok" = 1 ] && [ "$np_log_desyncs" = 0 ] && [ "$np_end" -ge 1200 ] && [ "$np_compared" -ge 30 ] &&
  [ "$np_differ" = 0 ]; then
  ok "netplay: client joined the host, checked every 30th frame, no desync: the states of $np_compared frames up to frame $np_end equal on both sides ($((SECONDS - t)) s)"
else
  bad "netplay: joined $np_ok, $np_log_desyncs desync line(s), $np_differ of $np_compared states differ, up to frame $np_end"
  grep -i netplay "$S/play-host.log" "$S/play-client.log" | head -20
fi

# The control: the same with the host's board changed after frame 600.
t=$SECONDS
netplay forced 600
if [ "$np_ok" = 1 ] && [ "$np_end" -ge 1200 ] && [ "$np_differ" -ge 1 ] && [ "$np_last_differ" -lt 900 ]; then
  ok "netplay control: a desync forced on the host after frame 600 shows in $np_differ compared state(s), and RetroArch's check repairs it (equal again after frame $np_last_differ) ($((SECONDS - t)) s)"
else
  bad "netplay control: joined $np_ok, $np_differ of $np_compared states differ (last at frame $np_last_differ): the forced desync is not seen, or not repaired"
fi

# The client with other core options (Difficulty Hard): the host's state, switches included,
# holds on the client.
t=$SECONDS
netplay options
if [ "$np_ok" = 1 ] && [ "$np_end" -ge 1200 ] && [ "$np_compared" -ge 30 ] && [ "$np_differ" = 0 ] &&
  grep -q "DIP switches (Difficulty Easy) differ from the core options" "$S/options-client.log"; then
  ok "netplay, client on Difficulty Hard: it took the host's state and kept its switches (Easy, said in its log): the states of $np_compared frames up to frame $np_end equal on both sides ($((SECONDS - t)) s)"
else
  bad "netplay, client on Difficulty Hard: joined $np_ok, $np_differ of $np_compared states differ (last at frame $np_last_differ, up to $np_end)"
  grep -i "VTRN\|netplay" "$S/options-client.log" | head -20
fi

# ---------------------------------------------------------------- recording
t=$SECONDS
retroarch_run record "$S/retroarch.cfg" --max-frames=600 --record="$S/out.mkv"; rc=$?
info=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=width,height,nb_read_frames -of csv=p=0 "$S/out.mkv" 2>&1)
rate=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$S/out.mkv" | sort -n |
  awk 'NR == 1 { first = $1 } { last = $1; n++ } END { if (n > 1) printf "%.3f", (n - 1) / (last - first) }')
# The container keeps milliseconds: over 600 frames the rate is exact to about 0.01 Hz.
rate_ok=$(awk -v r="${rate:-0}" 'BEGIN { d = r - 4000000 / 66560; print (d < 0.015 && d > -0.015) ? 1 : 0 }')
[ "$rc" = 0 ] && [ "$info" = "256,224,600" ] && [ "$rate_ok" = 1 ] &&
  ok "recording: 600 frames decode at 256 x 224, $rate frames a second ($((SECONDS - t)) s)" ||
  bad "recording: exit $rc, ffprobe '$info', rate '$rate'"

[ "$fails" = 0 ] && echo "RetroArch: every check passed" || echo "RetroArch: $fails failure(s)"
[ "$fails" = 0 ]

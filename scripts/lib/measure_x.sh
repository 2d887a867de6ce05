# Sourced by the measuring scripts: checks the build, starts a private Xvfb (DISPLAY set), a work
# folder ($WORK) removed at exit together with the X server and the game ($GAME_PID), and the
# CPU tick reader. Needs BUILD set.
[ -x "$BUILD/vtrn" ] || { echo "no program at $BUILD/vtrn" >&2; exit 1; }
[ -f "$BUILD/roms/vtrndk.zip" ] || { echo "no demo ROM set at $BUILD/roms/vtrndk.zip" >&2; exit 1; }

WORK="$(mktemp -d)"
exec 3> "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
for _ in $(seq 1 150); do [ -s "$WORK/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/displayfd")"
TICKS="$(getconf CLK_TCK)"

# User plus system CPU ticks of process $1 so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

#!/usr/bin/env bash
# The main job: runs the screen saver through marquo-host and the build's plug-in bundle.
#   tools/run.sh BUILD            engine mode: the saver on every monitor until a key or a move
#   tools/run.sh BUILD preview    the settings window with its preview and Options button
# On a machine without a display both run on a private Xvfb screen of two 1280 x 720 monitors
# for a few seconds and write what each monitor showed to BUILD/renders/screen-N.png
# (preview: BUILD/renders/preview.png).
set -euo pipefail
build=${1:-build}
mode=${2:-engine}
host="$build/host/marquo-host"
case "$mode" in
  engine) arguments=(--engine) ;;
  preview) arguments=(--preview) ;;
  *) echo "usage: tools/run.sh BUILD [engine|preview]" >&2; exit 2 ;;
esac

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$host" "${arguments[@]}"
fi

out="$build/renders"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
xvfb=""
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The first free display number from 90 on.
number=90
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 2560x720x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }
# Two monitors on the one screen, as XRandR reports them to the host.
xrandr --setmonitor left 1280/338x720/190+0+0 screen >/dev/null
xrandr --setmonitor right 1280/338x720/190+1280+0 none >/dev/null

# No session bus on the private display: the credential store then starts none of its own.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=$work/no-bus}
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export MARQUO_SAVER_TRACE="$work/trace"
"$host" "${arguments[@]}" 2>"$work/host.log" &
host_pid=$!
# The engine starts with the first view; a few seconds later every monitor shows the sign.
for _ in $(seq 300); do
  grep -q "engine start" "$MARQUO_SAVER_TRACE" 2>/dev/null && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "engine start" "$MARQUO_SAVER_TRACE" 2>/dev/null; then
  cat "$work/host.log" >&2
  echo "the saver did not start" >&2
  exit 1
fi
sleep 3

if [ "$mode" = preview ]; then
  import -window root "$out/preview.png"
  shots=" $out/preview.png"
else
  shots=""
  index=0
  while read -r geometry; do
    import -window root -crop "$geometry" +repage "$out/screen-$index.png"
    shots="$shots $out/screen-$index.png"
    index=$((index + 1))
  done < <(xrandr --listmonitors | awk 'NR > 1 { split($3, g, "[/x+]"); print g[1] "x" g[3] "+" g[5] "+" g[6] }')
fi
kill -TERM "$host_pid"
wait "$host_pid" || true
host_pid=""
if [ "$mode" = preview ]; then
  echo "No display here: the settings window ran on a private Xvfb; what it showed is in$shots"
else
  echo "No display here: the saver ran on a private Xvfb with two 1280 x 720 monitors; what they showed is in$shots"
fi

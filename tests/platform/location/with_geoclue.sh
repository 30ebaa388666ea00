#!/usr/bin/env bash
# Runs the GeoClue source's tests against a real GeoClue: a private system bus, GeoClue with a
# configuration of its own (bound over /etc/geoclue/geoclue.conf in a private mount namespace),
# a geolocation endpoint on loopback that places the computer at -0.04, 126.98, and GeoClue's
# demo agent.
#   with_geoclue.sh TESTS       runs the GeoClue source's tests of the platform test program
#                               TESTS, first with the agent, then again once it has ended;
#   with_geoclue.sh --app APP   starts the location application APP with a home of its own and
#                               checks that it ends with status 0 and wrote the fix.
# Exits 77 (skipped) where this cannot be set up: not root, or GeoClue or its demo agent missing.
set -uo pipefail
if [[ $1 == --app ]]; then
  app=$2
  tests=
else
  app=
  tests=$1
fi
geoclue=/usr/libexec/geoclue
agent=/usr/libexec/geoclue-2.0/demos/agent
if [[ $(id -u) != 0 || ! -x $geoclue || ! -x $agent || ! -f /etc/geoclue/geoclue.conf ]] ||
   ! command -v unshare >/dev/null || ! command -v dbus-daemon >/dev/null || ! command -v python3 >/dev/null; then
  echo "GeoClue, its demo agent, root or unshare is missing: skipped"
  exit 77
fi

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

wait_for() {  # a file that a started service makes, within 10 s
  for _ in $(seq 200); do [[ -e $1 ]] && return 0; sleep 0.05; done
  echo "gave up waiting for $1" >&2
  exit 1
}

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
pids+=($!)
wait_for "$work/bus"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/bus

cat >"$work/endpoint.py" <<'PY'
import http.server, json, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        body = json.dumps({"location": {"lat": -0.04, "lng": 126.98}, "accuracy": 5000}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = do_POST
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as port:
    port.write(str(server.server_port))
import os; os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
PY
python3 "$work/endpoint.py" "$work/port" &
pids+=($!)
wait_for "$work/port"

cat >"$work/geoclue.conf" <<CONF
[agent]
whitelist=geoclue-demo-agent
[network-nmea]
enable=false
[3g]
enable=false
[cdma]
enable=false
[modem-gps]
enable=false
[wifi]
enable=false
url=http://127.0.0.1:$(cat "$work/port")/v1/geolocate
[compass]
enable=false
[marquo-refused]
allowed=false
system=false
users=
CONF
unshare --mount --propagation private sh -c \
  "mount --bind '$work/geoclue.conf' /etc/geoclue/geoclue.conf && exec $geoclue --timeout=0" >"$work/geoclue.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.GeoClue2 2>/dev/null | grep -q true && break
  sleep 0.05
done

# The agent has a session bus of its own, and is started directly so that it can be ended alone.
session=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile) || exit 1
pids+=($(sed -n 2p <<<"$session"))
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$session") "$agent" >"$work/agent.log" 2>&1 &
agent_pid=$!
pids+=($agent_pid)

if [[ -n $app ]]; then
  mkdir -p "$work/home"
  HOME=$work/home MARQUO_LOG_STDERR=1 timeout 60 "$app"
  status=$?
  file="$work/home/Library/Application Support/Marquo/location.json"
  if [[ $status != 0 ]]; then
    echo "the location application ended with status $status"
  elif [[ $(cat "$file" 2>/dev/null) != '{"lat":-0.0,"lon":127.0}' || $(wc -c <"$file") != 24 ]]; then
    echo "the location file holds: $(cat "$file" 2>/dev/null)"
    status=1
  fi
else
  MARQUO_GEOCLUE_TEST=agent "$tests" --gtest_filter='GeoClueSource*'
  status=$?
fi
if [[ $status == 0 && -z $app ]]; then
  kill "$agent_pid"
  wait "$agent_pid" 2>/dev/null
  MARQUO_GEOCLUE_TEST=no-agent "$tests" --gtest_filter='GeoClueSource*'
  status=$?
fi
if [[ $status != 0 ]]; then
  echo "--- geoclue"; cat "$work/geoclue.log"; echo "--- agent"; cat "$work/agent.log"
fi
exit $status

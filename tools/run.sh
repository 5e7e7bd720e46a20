#!/usr/bin/env bash
# Installs what is needed, builds, and runs the dialer against the local
# operator simulator (web services on 127.0.0.1:2900 and :8080), a demo SIP
# registrar (kamailio on 127.0.0.1:5060) and two demo numbers: 2001 answers and
# plays a chime for 30 seconds, 2002 answers, hangs up and calls back 5 seconds
# after it was dialled. Log in as demo / demo. Without a display the dialer runs
# on Xvfb and can be seen with a VNC viewer at 127.0.0.1:5900.
# Everything started here stops when the dialer ends, also on Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
state="$(mktemp -d)"
started=()
cleanup() {
  trap - EXIT INT TERM
  [ "${#started[@]}" -eq 0 ] || kill "${started[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

./build/bin/ringlark-operator > "$state/operator.log" 2>&1 &
operator=$!
kamailio -f tools/demo-registrar.cfg -DD -E -Y "$state" -P "$state/kamailio.pid" > "$state/registrar.log" 2>&1 &
registrar=$!
started+=("$operator" "$registrar")
sleep 0.5
for service in operator registrar; do
  if ! kill -0 "${!service}" 2>/dev/null; then
    echo "The demo $service did not start (its port may be taken):" >&2
    cat "$state/$service.log" >&2
  fi
done

# The demo's numbers: engines of their own, registered like any subscriber,
# sending a chime instead of a microphone and never touching the sound card.
number() {
  local user=$1
  shift
  mkdir -p "$state/$user"
  XDG_DATA_HOME="$state/$user" XDG_RUNTIME_DIR="$state/$user" \
    ./build/bin/engine_peer build/bin 0 "$user" demo-number 5060 --play build/demo/announcement.wav "$@" \
    > "$state/$user.log" 2>&1 &
  started+=($!)
}
number 2001 --hang-up-after 30
number 2002 --call-back-after 5 --hang-up-after 30
for user in 2001 2002; do
  for _ in $(seq 50); do grep -q "^reg 0 200$" "$state/$user.log" && break; sleep 0.1; done
  grep -q "^reg 0 200$" "$state/$user.log" || echo "The demo number $user did not register." >&2
done

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$state/display" > "$state/xvfb.log" 2>&1 &
  started+=($!)
  for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
  screen="$(head -n1 "$state/display")"
  [ -n "$screen" ] || { echo "Xvfb did not start:" >&2; cat "$state/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$screen"
  x11vnc -display "$DISPLAY" -localhost -rfbport 5900 -forever -nopw -quiet > "$state/vnc.log" 2>&1 &
  started+=($!)
  echo "No display: the dialer runs on Xvfb $DISPLAY. Look with a VNC viewer at 127.0.0.1:5900, or"
  echo "take a picture: xwd -root -silent -display $DISPLAY | xwdtopnm | pnmtopng > dialer.png"
fi
./build/bin/ringlark

#!/usr/bin/env bash
# Sets up, builds what local play runs (the client, the test server and the generated art: the
# "play" target), starts the local test server and opens the desktop client against it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/setup.sh"
configure_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_WERROR=ON
cmake --build "$root/build/release" -j "$jobs" --target play
port="${PORT:-7863}"
web_port="${WEB_PORT:-7864}"
bin="$root/build/release"

# Something listens on the TCP port (another play command, for instance); read from the kernel's
# socket table, so that asking opens no connection.
listening() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v p=":$hex" '$2 ~ (p "$") && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
for p in "$port" "$web_port"; do
  if listening "$p"; then
    echo "play: port $p of 127.0.0.1 is taken (is another play command running?)." >&2
    echo "play: stop it, or choose free ports: PORT=7873 WEB_PORT=7874 bash scripts/play.sh" >&2
    exit 1
  fi
done

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
# OPEN_PANELS="Panel_item_source Panel_bianqiang": screens the server opens after entering.
open_args=()
for p in ${OPEN_PANELS:-}; do open_args+=(--open "$p"); done
# The centre server stand-in of the sub-package download: the desktop client's default address.
"$bin/testserver" --port "$port" --web-port "$web_port" --update-port 7865 --res "$root/res" "${open_args[@]}" &
server_pid=$!
# The client starts once the server listens; a server that stopped (a port taken meanwhile, a
# broken world file) ends the play command with its message above.
for _ in $(seq 1 200); do
  listening "$port" && listening "$web_port" && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "play: the test server did not start (see its message above)." >&2
    exit 1
  fi
  sleep 0.05
done
cd "$root"
"$bin/client" --server "127.0.0.1:$port" --web "http://127.0.0.1:$web_port" "$@"

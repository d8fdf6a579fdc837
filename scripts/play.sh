#!/usr/bin/env bash
# Sets up, builds, starts the local test server and opens the desktop client against it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/build.sh"
port="${PORT:-7863}"
web_port="${WEB_PORT:-7864}"
bin="$root/build/release"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
args=()
if [ -x "$bin/testserver" ]; then
  # OPEN_PANELS="Panel_item_source Panel_bianqiang": screens the server opens after entering.
  open_args=()
  for p in ${OPEN_PANELS:-}; do open_args+=(--open "$p"); done
  "$bin/testserver" --port "$port" --web-port "$web_port" --res "$root/res" "${open_args[@]}" &
  server_pid=$!
  sleep 0.5
  args+=(--server "127.0.0.1:$port" --web "http://127.0.0.1:$web_port")
fi
cd "$root"
"$bin/client" "${args[@]}" "$@"

# Sourced by the scripts that run tavrelo-register on loopback.
#
#   start_register LOG COMMAND...   runs COMMAND (tavrelo-register and its options, perhaps behind
#                                   taskset) with --listen 127.0.0.1:0 in the background, its
#                                   standard error in LOG, and waits for the free port it names;
#                                   sets register_pid and port, or says why and exits.
#   stop_register                   stops it, if it runs.
#
# The caller traps EXIT with stop_register (and whatever else it cleans up).

register_pid=
port=

start_register() {
  local log=$1
  shift
  "$@" --listen 127.0.0.1:0 >/dev/null 2>"$log" &
  register_pid=$!
  port=
  # A generated tape of 100,000 documents takes a few seconds before the emulator listens.
  for _ in $(seq 600); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -n 1)
    [[ -n "$port" ]] && return 0
    if ! kill -0 "$register_pid" 2>/dev/null; then
      register_pid=
      break
    fi
    sleep 0.1
  done
  echo "$(basename "$0"): tavrelo-register did not start (see $log):" >&2
  cat "$log" >&2
  exit 1
}

stop_register() {
  if [[ -n "$register_pid" ]]; then
    kill "$register_pid" 2>/dev/null || true
    wait "$register_pid" 2>/dev/null || true
    register_pid=
  fi
  return 0
}

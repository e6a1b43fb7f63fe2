# An Xvfb of one's own for tests and benchmarks. Xvfb picks a free display
# number itself (-displayfd), so runs started side by side on one machine
# never share a display. Sourced.

virtual_display_pid="" virtual_display_dir=""

# start_virtual_display WIDTHxHEIGHTxDEPTH: starts Xvfb and exports DISPLAY.
# Fails, with Xvfb's own messages, when it does not come up within
# XVFB_TIMEOUT seconds (default 30).
start_virtual_display() {
  local n=""
  virtual_display_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvane-xvfb.XXXXXX")"
  mkfifo "$virtual_display_dir/number"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp \
    3>"$virtual_display_dir/number" >"$virtual_display_dir/log" 2>&1 &
  virtual_display_pid=$!
  # Xvfb writes the number once it accepts connections; the pipe ends
  # empty when it exits first.
  read -r -t "${XVFB_TIMEOUT:-30}" n <"$virtual_display_dir/number" || true
  if [[ ! "$n" =~ ^[0-9]+$ ]] || ! xdpyinfo -display ":$n" >/dev/null 2>&1; then
    echo "the virtual display (Xvfb) did not come up; it said:" >&2
    sed 's/^/  /' "$virtual_display_dir/log" >&2
    stop_virtual_display
    return 1
  fi
  export DISPLAY=":$n"
}

stop_virtual_display() {
  if [[ -n "$virtual_display_pid" ]]; then
    kill "$virtual_display_pid" 2>/dev/null || true
    wait "$virtual_display_pid" 2>/dev/null || true
  fi
  [[ -n "$virtual_display_dir" ]] && rm -rf "$virtual_display_dir"
  virtual_display_pid="" virtual_display_dir=""
}

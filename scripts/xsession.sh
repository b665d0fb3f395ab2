# SPDX-License-Identifier: MIT
# A throwaway X session for tests and measurements: Xvfb, the openbox window manager, the
# picom compositor on a free display number and a session bus of its own. Source it, then
# call xsession_start and, on exit, xsession_stop. Set XSESSION_COMPOSITOR=0 to leave out
# picom.
xsession_pids=()
xsession_bus_dir=

# The first display number from $1 on that no server holds.
xsession_free_display() {
  local n=$1
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  echo "$n"
}

# Starts openbox on $DISPLAY and waits until it owns the screen (up to 20 s on a busy
# machine).
xsession_window_manager() {
  local i
  openbox --sm-disable >/dev/null 2>&1 &
  xsession_pids+=($!)
  for i in $(seq 1 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

# A private session bus, as a desktop session has: without one the app's single copy and its
# command line have nothing to meet on, and libdbus would try to autolaunch one through X11.
xsession_bus() {
  xsession_bus_dir=$(mktemp -d)
  dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$xsession_bus_dir/address" 4>"$xsession_bus_dir/pid"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$xsession_bus_dir/address")
  export DBUS_SESSION_BUS_ADDRESS
}

xsession_start() {
  local n i
  n=$(xsession_free_display 90)
  Xvfb ":$n" -screen 0 "${XSESSION_SIZE:-1920x1080}x24" -nolisten tcp +extension RANDR \
    +extension XInputExtension >/dev/null 2>&1 &
  xsession_pids+=($!)
  export DISPLAY=":$n"
  for i in $(seq 1 400); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  xsession_bus
  xsession_window_manager
  if [ "${XSESSION_COMPOSITOR:-1}" = 1 ]; then
    picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
    xsession_pids+=($!)
  fi
}

xsession_stop() {
  local p
  for p in "${xsession_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${xsession_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  xsession_pids=()
  if [ -n "$xsession_bus_dir" ]; then
    [ -s "$xsession_bus_dir/pid" ] && kill "$(cat "$xsession_bus_dir/pid")" 2>/dev/null || true
    rm -rf "$xsession_bus_dir"
    xsession_bus_dir=
  fi
}

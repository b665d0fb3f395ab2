# SPDX-License-Identifier: MIT
# A throwaway X server with two monitors of different sizes at different heights, and the
# openbox window manager, for tests. Xvfb's RandR gives Qt one screen whatever it is told,
# so this is Xorg with the dummy video driver. Source it, then call dualhead_start and, on
# exit, dualhead_stop.
#   DUMMY0, primary: 1920 x 1080 at (0, 0)
#   DUMMY1:          1280 x 1024 at (1920, 200), its bottom 144 pixels below the primary's
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
dualhead_dir=

dualhead_start() {
  local n i
  n=$(xsession_free_display 120)
  dualhead_dir=$(mktemp -d)
  cat >"$dualhead_dir/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5-1000
  VertRefresh 5-200
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
EndSection
CONF
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    # Started by root, Xorg would take over a virtual terminal.
    chmod 755 "$dualhead_dir"
    chown nobody:nogroup "$dualhead_dir"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  "${as[@]}" /usr/lib/xorg/Xorg ":$n" -config "$dualhead_dir/xorg.conf" \
    -logfile "$dualhead_dir/xorg.log" -noreset -nolisten tcp >/dev/null 2>&1 &
  xsession_pids+=($!)
  export DISPLAY=":$n"
  for i in $(seq 1 400); do
    xrandr --query >/dev/null 2>&1 && break
    sleep 0.05
  done
  local output w h x y
  for output in "DUMMY0 1920 1080 0 0" "DUMMY1 1280 1024 1920 200"; do
    read -r output w h x y <<<"$output"
    # shellcheck disable=SC2046 # the modeline's numbers are separate arguments
    xrandr --newmode "tamsel${w}x${h}" $(gtf "$w" "$h" 60 | awk '/Modeline/ { $1 = ""; $2 = ""; print }')
    xrandr --addmode "$output" "tamsel${w}x${h}"
    xrandr --output "$output" --mode "tamsel${w}x${h}" --pos "${x}x${y}"
  done
  xrandr --output DUMMY0 --primary
  xsession_window_manager
}

dualhead_stop() {
  xsession_stop
  [ -n "$dualhead_dir" ] && rm -rf "$dualhead_dir"
  dualhead_dir=
}

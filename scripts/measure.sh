# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the measurement scripts share: a throwaway X session (Xvfb, openbox, picom; see
# xsession.sh), a throwaway home folder, the processes to stop at exit, and the readings of
# a process from /proc. Source it, then call measure_start; everything ends at exit.
# shellcheck source-path=SCRIPTDIR source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

measure_hz=$(getconf CLK_TCK)
measure_pids=()

# Starts the X session and makes $measure_home; both go when the script exits. An app run
# with `env "${measure_env[@]}" ...` keeps its settings and data in that home.
measure_start() {
  measure_home=$(mktemp -d)
  # shellcheck disable=SC2034 # used by the scripts that source this file
  measure_env=(HOME="$measure_home" XDG_CONFIG_HOME="$measure_home/.config"
    XDG_DATA_HOME="$measure_home/.local/share" XDG_CACHE_HOME="$measure_home/.cache"
    XDG_RUNTIME_DIR="$measure_home")
  trap measure_cleanup EXIT
  xsession_start
}

# Stops the process $1 (when given) and forgets it.
measure_stop() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

measure_cleanup() {
  local p
  for p in "${measure_pids[@]}"; do measure_stop "$p"; done
  measure_pids=()
  xsession_stop
  rm -rf "$measure_home"
}

# Remembers process $1 so that it is stopped at exit.
measure_track() { measure_pids+=("$1"); }

# CPU time of all the process's threads, those that ended included, in clock ticks.
proc_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# When the process started, in seconds since boot.
proc_start_seconds() { awk -v hz="$measure_hz" '{ print $22 / hz }' "/proc/$1/stat"; }
# Context switches per thread, "tid voluntary nonvoluntary", into file $2: a voluntary one
# is a sleep that ended, a wake-up; nonvoluntary ones are preemptions, which grow when other
# programs run.
proc_switch_snapshot() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '/^voluntary_ctxt/ { v = $2 } /^nonvoluntary_ctxt/ { n = $2 }
      END { if (v != "") print tid, v, n }' "$t/status" 2>/dev/null
  done >"$2"
}
# Switches of process $2 since snapshot $1, "voluntary nonvoluntary". Worker threads come and
# go: each counts from its first sight, and one that ended since is left out rather than
# taking its count away from the others.
proc_switches_since() {
  local now
  now=$(mktemp)
  proc_switch_snapshot "$2" "$now"
  awk 'NR == FNR { v0[$1] = $2; n0[$1] = $3; next }
       { v += $2 - v0[$1]; n += $3 - n0[$1] } END { print v + 0, n + 0 }' "$1" "$now"
  rm -f "$now"
}
# Peak resident memory in KiB.
proc_peak_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
# Proportional set size now, in KiB: resident memory with each page shared with other
# processes counted as its share.
proc_pss_kib() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup"; }

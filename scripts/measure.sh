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
# Context switches of all threads: "voluntary nonvoluntary". A voluntary one is a sleep that
# ended, a wake-up; nonvoluntary ones are preemptions, which grow when other programs run.
proc_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt/ { v += $2 } /^nonvoluntary_ctxt/ { n += $2 } END { print v + 0, n + 0 }'
}
# Both kinds together.
proc_switches_total() { proc_switches "$1" | awk '{ print $1 + $2 }'; }
# Peak resident memory in KiB.
proc_peak_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

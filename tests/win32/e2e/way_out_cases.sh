#!/usr/bin/env bash
# End-to-end cases of the Windows program's ways out and of a held hot key,
# under Wine, run by CTest from scripts/test_windows.sh with DISPLAY (an Xvfb
# without a window manager) and WINEPREFIX set. Argument: the cross build's
# directory.
#   - the end of the session (wineboot --end-session sends WM_QUERYENDSESSION
#     and WM_ENDSESSION to every program, then ends each) while the right
#     channel holds its button: the probe sees the release before the end;
#   - a hot key held down (Wine posts WM_HOTKEY for every key-down) toggles
#     its channel once.
# The probe starts after the program: the session's end goes to the programs
# in the order of their process ids, and the probe must still be there when
# the program lets go of the button.
set -uo pipefail
build=$1
app_exe=$(find "$build" -name Pulsator.exe -print -quit)
probe_exe=$(find "$build" -name e2e_probe.exe -print -quit)
[ -n "$app_exe" ] && [ -n "$probe_exe" ] || { echo "way-out cases: Pulsator.exe or e2e_probe.exe not built"; exit 1; }

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "  ok   $what"; else echo "  FAIL $what"; failures=$((failures + 1)); fi
}
probe() { wine "$probe_exe" "$@"; }
window_field() {
  probe windows | tr -d '\r' | awk -F'|' -v c="$1" -v t="$2" '$1 == c && $2 == t' | head -1 | cut -d'|' -f"$3"
}
ended_within() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# Waits up to $3 seconds until the log $1 holds at least $2 lines matching $4.
lines_reach() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do [ "$(grep -c -- "$4" "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}
# Starts the program in a new folder with the given settings; sets dir and app_pid.
start_program() {
  dir=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-wayout.XXXXXX")
  cp "$app_exe" "$dir/Pulsator.exe"
  printf '%s\r\n' "[Settings]" "$@" > "$dir/Pulsator.ini"
  # Its own output goes to a file: a child left holding the test's output
  # would keep CTest waiting after the script has ended.
  (cd "$dir" && exec wine Pulsator.exe > "$dir/program.out" 2>&1) &
  app_pid=$!
}
# Starts the click probe under the pointer; sets log, probe_pid and probe_xid.
start_probe() {
  log=$dir/clicks.log
  wine "$probe_exe" clicks "$log" 0 0 200 200 > "$dir/probe.out" 2>&1 &
  probe_pid=$!
  for _ in $(seq 50); do grep -q ready "$log" 2>/dev/null && break; sleep 0.1; done
  probe_xid=$(window_field ProbeClicks "probe clicks" 6)
  for i in $(seq 20); do
    xdotool mousemove $((100 + i % 2)) 100
    grep -q pointer-here "$log" && break
    sleep 0.2
  done
  check "the pointer is over the probe" grep -q pointer-here "$log"
}
last_button_event() { grep -- '-down\|-up' "$log" | tail -1 | cut -d' ' -f2; }

echo "way-out cases: the end of the session while a button is held"
start_program DisabledLeft=1 DisabledRight=0 RightButtonNr=90 IntervalRight=100 RightButtonHold=1 Beep=0
check "the window comes up" probe wait "Pulsator 1.04" 20000
start_probe
# Under Wine a hot key sees only keys that reach a Wine window: the probe's.
xdotool key --window "$probe_xid" F9
check "F9 starts the right channel" probe wait "[F9] AutoFire: ON! Pulsator 1.04" 5000
check "the right button is pressed and held" lines_reach "$log" 3 5 right-down
wineboot --end-session > "$dir/wineboot.out" 2>&1
check "the program ends with the session" ended_within "$app_pid" 15
check "the probe heard of the session's end" grep -q end-session "$log"
check "the held button was released before the end" test "$(last_button_event)" = right-up
check "the release came before the probe's own end of session" \
  awk '$2 == "right-up" { up = NR } $2 == "query-end-session" { q = NR } END { exit !(up && q && up < q) }' "$log"
# The session's end ends the probe too, once it has waited its while.
ended_within "$probe_pid" 15 || kill "$probe_pid" 2>/dev/null
wait "$probe_pid" 2>/dev/null
rm -rf "$dir"

echo "way-out cases: a held hot key toggles once"
start_program DisabledLeft=0 ButtonNr=89 IntervalLeft=50 LeftButtonHold=0 Beep=0 DisabledRight=1
check "the window comes up" probe wait "Pulsator 1.04" 20000
start_probe
# Four key-downs and one key-up: four toggles would leave the channel stopped.
for _ in 1 2 3 4; do xdotool keydown --window "$probe_xid" F8; sleep 0.1; done
xdotool keyup --window "$probe_xid" F8
check "the channel runs after the key came up" probe wait "[F8] AutoFire: ON! Pulsator 1.04" 5000
check "and it clicks" lines_reach "$log" 5 5 left-down
sleep 0.3
check "it still runs: the repeats toggled nothing" probe wait "[F8] AutoFire: ON! Pulsator 1.04" 100
xdotool key --window "$probe_xid" F8
check "a new press stops it" probe wait "Pulsator 1.04 (Stopped)" 5000
probe close "Pulsator 1.04 (Stopped)"
check "closing the window ends the program" ended_within "$app_pid" 10
probe close "probe clicks"
check "the probe ends" ended_within "$probe_pid" 10
rm -rf "$dir"

if ((failures)); then
  echo "way-out cases: $failures check(s) failed"
  exit 1
fi
echo "way-out cases: all checks passed"

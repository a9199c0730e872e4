#!/usr/bin/env bash
# End-to-end cases of the Windows program that concern the desktop around it,
# under Wine, run by scripts/test_windows.sh with DISPLAY (an Xvfb without a
# window manager) and WINEPREFIX set. Argument: the cross build's directory.
#   - a hot key pressed while start-up's registration error box is open
#     toggles its channel there (the box's loop dispatches WM_HOTKEY), and
#     the channel's clicks go on at full pace inside that modal loop.
set -uo pipefail
build=$1
app_exe=$(find "$build" -name Pulsator.exe -print -quit)
probe_exe=$(find "$build" -name e2e_probe.exe -print -quit)
[ -n "$app_exe" ] && [ -n "$probe_exe" ] || { echo "desktop cases: Pulsator.exe or e2e_probe.exe not built"; exit 1; }

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "  ok   $what"; else echo "  FAIL $what"; failures=$((failures + 1)); fi
}
probe() { wine "$probe_exe" "$@"; }
# A field of the probe's window list for the visible window of that class and title.
window_field() {
  probe windows | tr -d '\r' | awk -F'|' -v c="$1" -v t="$2" '$1 == c && $2 == t' | head -1 | cut -d'|' -f"$3"
}
ended_within() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
downs() { grep -c -- 'left-down' "$1"; }
# Waits up to $3 seconds until the log $1 holds at least $2 left presses.
downs_reach() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do [ "$(downs "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}

echo "desktop cases: a hot key while the registration error box is open"
dir=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-desktop.XXXXXX")
cp "$app_exe" "$dir/Pulsator.exe"
# Both channels on F8: the right one's registration fails and the box says so.
printf '%s\r\n' "[Settings]" DisabledLeft=0 DisabledRight=0 ButtonNr=89 RightButtonNr=89 \
  IntervalLeft=10 LeftButtonHold=0 Beep=0 > "$dir/Pulsator.ini"
log=$dir/clicks.log
# Its own output goes to a file: a child left holding the test's output would
# keep CTest waiting after the script has ended.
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
(cd "$dir" && exec wine Pulsator.exe > "$dir/program.out" 2>&1) &
app_pid=$!
check "the registration error box comes up" probe wait "Pulsator Autofire" 20000
before=$(downs "$log")
# Under Wine a hot key sees only keys that reach a Wine window: the probe's.
xdotool key --window "$probe_xid" F8
check "F8 starts the left channel while the box is open (clicks arrive)" downs_reach "$log" $((before + 50)) 10
check "the box is still open" probe wait "Pulsator Autofire" 100
xdotool key --window "$probe_xid" F8
sleep 0.5
stopped_at=$(downs "$log")
sleep 0.5
check "F8 again stops it, still inside the box" test "$(downs "$log")" -eq "$stopped_at"
awk -v start="$before" '
  $2 == "left-down" { n++; if (n > start + 1) { d = $1 - last; sum += d; c++; if (d > 15) slow++ } last = $1 }
  END { if (c) printf "  inside the box: %d presses, mean spacing %.2f ms (interval 10 ms), %d of %d spacings over 15 ms\n", c + 1, sum / c, slow, c }' "$log"
# The keys went to the probe, which Wine now takes for the window in front.
probe close "Pulsator Autofire"
check "the box closes" probe gone "Pulsator Autofire" 5000
check "the window shows the toggles' title" probe wait "Pulsator 1.04 (Stopped)" 10000
check "the button is left up" test "$(grep -- '-down\|-up' "$log" | tail -1 | cut -d' ' -f2)" = left-up
probe close "Pulsator 1.04 (Stopped)"
check "closing the window ends the program" ended_within "$app_pid" 10
probe close "probe clicks"
check "the probe ends" ended_within "$probe_pid" 10
rm -rf "$dir"

if ((failures)); then
  echo "desktop cases: $failures check(s) failed"
  exit 1
fi
echo "desktop cases: all checks passed"

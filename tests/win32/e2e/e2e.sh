#!/usr/bin/env bash
# End-to-end tests of the Windows program under Wine, run by
# scripts/test_windows.sh with DISPLAY (an Xvfb without a window manager) and
# WINEPREFIX set. Argument: the cross build's directory.
# The program runs from a temporary folder with a prepared settings file (the
# last case: from a folder named in other scripts, with none); the probe
# (probe.cpp) is the window under the pointer that counts the clicks, lists
# the windows with their titles and stands in for the updater.
set -uo pipefail
build=$1
app_exe=$(find "$build" -name Pulsator.exe -print -quit)
probe_exe=$(find "$build" -name e2e_probe.exe -print -quit)
[ -n "$app_exe" ] && [ -n "$probe_exe" ] || { echo "e2e: Pulsator.exe or e2e_probe.exe not built"; exit 1; }

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "  ok   $what"; else echo "  FAIL $what"; failures=$((failures + 1)); fi
}
probe() { wine "$probe_exe" "$@"; }
# The line of the probe's window list for the visible window of that class and title.
window_line() { probe windows | tr -d '\r' | awk -F'|' -v c="$1" -v t="$2" '$1 == c && $2 == t'; }
window_field() { window_line "$1" "$2" | head -1 | cut -d'|' -f"$3"; }
# Value of a key in the [Settings] section, spaces and line ends ignored.
ini_value() {
  { tr -d '\r' < "$1"; } 2>/dev/null | awk -F'=' -v k="$2" '
    /^\[/ { in_settings = ($0 ~ /^\[[Ss]ettings\]/) }
    in_settings && $1 ~ "^[ \t]*" k "[ \t]*$" { sub(/^[^=]*=[ \t]*/, ""); sub(/[ \t]+$/, ""); print; exit }'
}
# Waits up to $2 seconds for process $1 to end; true when it did.
ended_within() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
new_folder() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-e2e.XXXXXX")
  cp "$app_exe" "$dir/Pulsator.exe"
  printf '%s\r\n' "[Settings]" "$@" > "$dir/Pulsator.ini"
  echo "$dir"
}
start_app() { (cd "$1" && exec wine Pulsator.exe) & }

# --- Hot key, clicks, title, instance check, Save, update --------------------------
echo "e2e: hot key and clicks"
dir=$(new_folder DisabledLeft=0 ButtonNr=89 IntervalLeft=50 LeftButtonHold=0 Beep=0)
probe clicks "$dir/clicks.log" 0 0 200 200 &
probe_pid=$!
for _ in $(seq 50); do grep -q ready "$dir/clicks.log" 2>/dev/null && break; sleep 0.1; done
start_app "$dir"
app_pid=$!
check "the window comes up with the title \"Pulsator 1.04\"" probe wait "Pulsator 1.04" 20000
probe_xid=$(window_field ProbeClicks "probe clicks" 6)
# Wine takes the pointer's position from the motion it sees.
for i in $(seq 20); do
  xdotool mousemove $((100 + i % 2)) 100
  grep -q pointer-here "$dir/clicks.log" && break
  sleep 0.2
done
check "the pointer is over the probe" grep -q pointer-here "$dir/clicks.log"

# Under Wine a hot key sees only keys that reach a Wine window: the probe's.
xdotool key --window "$probe_xid" F8
check "F8 starts the left channel (title)" probe wait "[F8] AutoFire: ON! Pulsator 1.04" 5000
sleep 1
xdotool key --window "$probe_xid" F8
check "F8 again stops it (title)" probe wait "Pulsator 1.04 (Stopped)" 5000
sleep 0.3
before=$(grep -c -- '-down\|-up' "$dir/clicks.log")
sleep 0.5
after=$(grep -c -- '-down\|-up' "$dir/clicks.log")
stats=$(awk '
  $2 == "left-down" {
    n++
    if (last) { d = $1 - last; sum += d; if (!lo || d < lo) lo = d; if (d > hi) hi = d }
    last = $1
    if (prev == "left-down") bad++
  }
  $2 == "left-up" { ups++ }
  $2 ~ /right/ { right++ }
  $2 ~ /^(left|right)-/ { prev = $2 }
  END { printf "%d %d %d %d %.1f %.1f %.1f %s\n", n, ups, bad + 0, right + 0, (n > 1 ? sum / (n - 1) : 0), lo, hi, prev }' "$dir/clicks.log")
read -r downs ups doubled rights mean shortest longest last <<< "$stats"
echo "  clicks: $downs downs, $ups ups; spacing of the downs: mean $mean ms, shortest $shortest, longest $longest (interval 50 ms); last event $last"
check "the probe under the pointer got left clicks" test "$downs" -ge 10
check "each down was followed by its up; the stop added one up" test "$doubled" -eq 0 -a "$ups" -eq $((downs + 1))
check "no right-button events" test "$rights" -eq 0
check "the clicks came at the slider's interval, not another" awk -v m="$mean" 'BEGIN { exit !(m > 35 && m < 120) }'
check "no clicks after the stop" test "$before" -eq "$after"
check "the button is left up after the stop" test "$last" = left-up
kill "$probe_pid" 2>/dev/null

echo "e2e: a second start brings the running copy back"
probe minimize "Pulsator 1.04 (Stopped)"
sleep 0.5
check "the first copy is minimized" test "$(window_field PulsatorForm "Pulsator 1.04 (Stopped)" 3)" = 1
(cd "$dir" && exec wine Pulsator.exe) &
second_pid=$!
check "the second copy ends by itself" ended_within "$second_pid" 20
sleep 0.5
check "the first copy is restored" test "$(window_field PulsatorForm "Pulsator 1.04 (Stopped)" 3)" = 0
check "only one main window" test "$(probe windows | grep -c '^PulsatorForm|')" -eq 1

echo "e2e: Save writes the settings"
x=$(window_field PulsatorForm "Pulsator 1.04 (Stopped)" 4)
y=$(window_field PulsatorForm "Pulsator 1.04 (Stopped)" 5)
xdotool mousemove $((x + 12)) $((y + 320)) click 1   # "Start minimized"
sleep 0.5
xdotool mousemove $((x + 300)) $((y + 316)) click 1  # Save
sleep 1
ini=$dir/Pulsator.ini
for pair in Minimized=1 IntervalLeft=50 IntervalRight=200 ButtonNr=89 RightButtonNr=15 \
            DisabledLeft=0 DisabledRight=1 LeftButtonHold=0 RightButtonHold=1 Beep=0 \
            LeftButtonSpecialKey=0 RightButtonSpecialKey=0 KeyBoardButtonNr=0; do
  check "saved ${pair%%=*} is ${pair#*=}" test "$(ini_value "$ini" "${pair%%=*}")" = "${pair#*=}"
done
has_keys() { local k; for k; do grep -q "^$k=" "$ini" || return 1; done; }
check "both description keys are in the file" has_keys LeftButtonSpecialKeyDesc RightButtonSpecialKeyDesc

echo "e2e: the web-address label starts the updater and the program ends"
cp "$probe_exe" "$dir/Update.exe"
xdotool mousemove $((x + 30)) $((y + 335)) click 1   # the web address
check "the program ends" ended_within "$app_pid" 20
sleep 0.5
cmdline=$(tr -d '\r\n' < "$dir/update_cmdline.txt" 2>/dev/null)
echo "  updater command line: $cmdline"
check "the updater got the address and the program's file" \
  grep -Eq '^Update\.exe \[URL\]https?://[^ ]+/Pulsatron/Pulsatron\.exe \[PATH\]Pulsator\.exe$' \
  <<< "$cmdline"
rm -rf "$dir"

# --- A message box dismissed by a key --------------------------------------------------
echo "e2e: a message box answered from the keyboard"
dir=$(new_folder DisabledLeft=0 DisabledRight=0 ButtonNr=89 RightButtonNr=89 Beep=0)
start_app "$dir"
app_pid=$!
# Both channels on the same key: the second registration fails and says so.
check "the registration error comes up" probe wait "Pulsator Autofire" 20000
box_xid=$(window_field '#32770' "Pulsator Autofire" 6)
xdotool key --window "$box_xid" Return
check "Return closes the box" probe gone "Pulsator Autofire" 5000
check "then the window shows" probe wait "Pulsator 1.04" 10000
probe close "Pulsator 1.04"
check "closing the window ends the program" ended_within "$app_pid" 10
rm -rf "$dir"

# --- A program folder named in other scripts -------------------------------------------
unicode_name="Ünïcødé 测试"
echo "e2e: the program in a folder named \"$unicode_name\""
base=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-e2e.XXXXXX")
dir="$base/$unicode_name"
mkdir "$dir"
cp "$app_exe" "$dir/Pulsator.exe"
ini=$dir/Pulsator.ini
start_app "$dir"
app_pid=$!
check "the window comes up" probe wait "Pulsator 1.04" 20000
check "the first start wrote Pulsator.ini in that folder" test -f "$ini"
check "with the defaults filled in (IntervalLeft 200, Minimized 0)" \
  test "$(ini_value "$ini" IntervalLeft),$(ini_value "$ini" Minimized)" = "200,0"
x=$(window_field PulsatorForm "Pulsator 1.04" 4)
y=$(window_field PulsatorForm "Pulsator 1.04" 5)
xdotool mousemove $((x + 12)) $((y + 320)) click 1   # "Start minimized"
sleep 0.5
xdotool mousemove $((x + 300)) $((y + 316)) click 1  # Save
sleep 1
check "Save wrote the changed value there (Minimized 1)" test "$(ini_value "$ini" Minimized)" = 1
probe close "Pulsator 1.04"
check "closing the window ends the program" ended_within "$app_pid" 10

start_app "$dir"
app_pid=$!
check "the restart comes up" probe wait "Pulsator 1.04" 20000
sleep 0.5
check "it read the saved value back: the window is minimized" \
  test "$(window_field PulsatorForm "Pulsator 1.04" 3)" = 1
check "the file keeps the changed value" test "$(ini_value "$ini" Minimized)" = 1
(cd "$dir" && exec wine Pulsator.exe) &
second_pid=$!
check "a second start from that folder ends by itself" ended_within "$second_pid" 20
sleep 0.5
check "and restores the running copy" test "$(window_field PulsatorForm "Pulsator 1.04" 3)" = 0
cp "$probe_exe" "$dir/Update.exe"
xdotool mousemove $((x + 30)) $((y + 335)) click 1   # the web address
check "the web address ends the program" ended_within "$app_pid" 20
sleep 0.5
cmdline=$(tr -d '\r\n' < "$dir/update_cmdline.txt" 2>/dev/null)
check "the updater started in that folder with the program's file" \
  grep -Eq ' \[PATH\]Pulsator\.exe$' <<< "$cmdline"
rm -rf "$base"

if ((failures)); then
  echo "e2e: $failures check(s) failed"
  exit 1
fi
echo "e2e: all checks passed"

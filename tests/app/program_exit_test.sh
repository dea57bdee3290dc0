#!/usr/bin/env bash
# Runs the real program under a virtual display with a window manager and ends it the way a user
# does, then checks its exit status:
#   close  - the demo database, the start window closed with Alt+F4 (the last window: the program
#            ends when it closes);
#   abort  - a configuration whose database cannot be opened, "A&bortar" pressed in the error
#            dialog.
# Either road must end with status 0 (a crash on the way out shows as 139).
# Exit 77 (skipped) when xvfb-run, openbox or xdotool is missing, unless QUENDRAL_REQUIRE_SERVICES
# is set: then the missing tools are a failure.
set -u
program=$1
mode=$2

test_name=program_exit_test
. "$(dirname "$0")/display_session.sh"

case $mode in
close)
  "$program" --prepare-demo >/dev/null || { echo "program_exit_test: demo not prepared"; exit 1; }
  window_name="Quivra Exportação contábil"
  keys="alt+F4"
  ;;
abort)
  write_missing_database_ini
  window_name="Provedor de dados"
  keys="alt+b"
  ;;
*)
  echo "program_exit_test: unknown mode $mode"
  exit 2
  ;;
esac

# Inside the virtual display: the window manager, the program, the user's keys; prints the
# program's exit status on its last line.
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
program=$1 window_name=$2 keys=$3
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 50); do xdotool search --class openbox >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
"$program" &
app=$!
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name "^${window_name}\$" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "window \"$window_name\" never appeared"
  kill "$app" 2>/dev/null
  wait "$app"
  kill "$wm"
  echo "status: none"
  exit 0
fi
sleep 0.5
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep 0.3
xdotool key --clearmodifiers --window "$window" "$keys"
# The program must end on its own; a hang is a failure too.
for _ in $(seq 1 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end after $keys"
  kill -9 "$app"
fi
wait "$app"
status=$?
kill "$wm" 2>/dev/null
echo "status: $status"
SESSION
chmod +x "$work/session.sh"

output=$(xvfb-run -a -n "$xvfb_server_num" -s "-screen 0 1366x768x24" "$work/session.sh" "$program" "$window_name" "$keys" 2>&1)
echo "$output"
status=$(printf '%s\n' "$output" | sed -n 's/^status: //p' | tail -1)
if [ "$status" != "0" ]; then
  echo "program_exit_test ($mode): exit status ${status:-unknown}, expected 0"
  exit 1
fi
echo "program_exit_test ($mode): exit status 0"

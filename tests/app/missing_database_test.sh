#!/usr/bin/env bash
# Runs the real program under a virtual display with a configuration whose SQLite database file is
# missing: the start shows one error dialog, whose message names the file ("Cancelar" pressed),
# then the start window, and no other dialog; the start window is then closed with Alt+F4.
# Exit 77 (skipped) when xvfb-run, openbox or xdotool is missing, unless QUENDRAL_REQUIRE_SERVICES
# is set: then the missing tools are a failure.
set -u
program=$1

test_name=missing_database_test
. "$(dirname "$0")/display_session.sh"
write_missing_database_ini

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
program=$1
. "$QUENDRAL_WINDOW_MANAGER_START"
"$program" &
app=$!
dialogs=0
start=""
# Every error dialog met before the start window is counted and cancelled.
for _ in $(seq 1 300); do
  dialog=$(xdotool search --onlyvisible --name '^Provedor de dados$' 2>/dev/null | head -1)
  if [ -n "$dialog" ]; then
    dialogs=$((dialogs + 1))
    sleep 0.5
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
    sleep 0.3
    xdotool key --clearmodifiers --window "$dialog" alt+c
    for _ in $(seq 1 50); do
      xdotool search --onlyvisible --name '^Provedor de dados$' >/dev/null 2>&1 || break
      sleep 0.1
    done
    continue
  fi
  start=$(xdotool search --onlyvisible --name '^Quivra Exportação contábil$' 2>/dev/null | head -1)
  [ -n "$start" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
# None after the start window either.
sleep 1.5
if xdotool search --onlyvisible --name '^Provedor de dados$' >/dev/null 2>&1; then
  dialogs=$((dialogs + 1))
fi
echo "dialogs: $dialogs"
if [ -n "$start" ]; then
  echo "start window: shown"
  xdotool windowactivate --sync "$start" >/dev/null 2>&1
  sleep 0.3
  xdotool key --clearmodifiers --window "$start" alt+F4
fi
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && kill -9 "$app"
wait "$app"
kill "$wm" 2>/dev/null
SESSION
chmod +x "$work/session.sh"

output=$(xvfb-run -a -n "$xvfb_server_num" -s "-screen 0 1366x768x24" "$work/session.sh" "$program" 2>&1)
echo "$output"
if ! printf '%s\n' "$output" | grep -qx 'start window: shown'; then
  echo "missing_database_test: the start window never appeared"
  exit 1
fi
if ! printf '%s\n' "$output" | grep -qx 'dialogs: 1'; then
  echo "missing_database_test: expected exactly one error dialog"
  exit 1
fi
echo "missing_database_test: one dialog, then the start window"

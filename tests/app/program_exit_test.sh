#!/usr/bin/env bash
# Runs the real program under a virtual display with a window manager and ends it the way a user
# does, then checks its exit status:
#   close  - the demo database, the start window closed with Alt+F4 (the last window: the program
#            ends when it closes);
#   abort  - a configuration whose database cannot be opened, "A&bortar" pressed in the error
#            dialog.
#   jobAbort - the demo database, a lock run of the parameters window ("Bloqueios") whose read of
#            the branch's data fails inside its job of the statements' thread (the column it reads
#            renamed meanwhile by another program), "A&bortar" pressed in the error dialog: the
#            program ends once the job has unwound, its connection released (no journal of the
#            run's transaction left beside the database file, nothing of the run written).
# Every road must end with status 0 (a crash on the way out shows as 139, a hang is killed).
# Exit 77 (skipped) when xvfb-run, openbox or xdotool is missing, unless QUENDRAL_REQUIRE_SERVICES
# is set: then the missing tools are a failure.
set -u
program=$1
mode=$2

test_name=program_exit_test
. "$(dirname "$0")/display_session.sh"

database=$QUENDRAL_DATA_DIR/demo/quendral-demo.sqlite
# Runs a statement on a database file as another program: sql.py FILE STATEMENT prints the first
# value of its first row.
cat >"$work/sql.py" <<'SQL'
import sqlite3, sys
connection = sqlite3.connect(sys.argv[1])
row = connection.execute(sys.argv[2]).fetchone()
connection.commit()
print(row[0] if row else "")
SQL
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
jobAbort)
  # Another program's statements on the database: Debian's Python (python3-aiosmtpd brings it).
  /usr/bin/python3 -c 'import sqlite3' 2>/dev/null || { echo "program_exit_test: /usr/bin/python3 has no sqlite3"; exit 77; }
  "$program" --prepare-demo >/dev/null || { echo "program_exit_test: demo not prepared"; exit 1; }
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
program=$1 window_name=$2 keys=$3 mode=$4 database=$5 sql=$6
. "$QUENDRAL_WINDOW_MANAGER_START"
"$program" &
app=$!
# The first visible window named $1, waited for while the program runs.
# At most $2 tenths of a second (300 unless given).
find_window() {
  local found=""
  for _ in $(seq 1 "${2:-300}"); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  echo "$found"
}
# Waits until the program has done what the last input asked for: its processor time (all its
# threads) stops growing for half a second, at most 30 s. A key typed while the window is still
# loading under its gate is dropped, as a clerk's is, so every step waits for the one before.
settle() {
  local last=-1 now quiet=0
  for _ in $(seq 1 150); do
    now=$(awk '{print $14 + $15}' "/proc/$app/stat" 2>/dev/null) || return
    [ -n "$now" ] || return
    if [ "$last" -ge 0 ] && [ $((now - last)) -le 1 ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 3 ] && return
    else
      quiet=0
    fi
    last=$now
    sleep 0.2
  done
}
press() { xdotool key --clearmodifiers "$@"; sleep 0.2; settle; }
# The lock run of jobAbort, driven by the keys of a clerk: the start window's first button
# ("Configuração") opens the parameters window; five pages back from the first is "Bloqueios",
# whose "Efetuar blo&queio" opens the lock panel (the button, which takes the focus as it is
# pressed, hides: the focus goes on to the panel's close box). There: Tab to the economic groups,
# tick the first, tick "Marcar Todas", type both dates, and "E&fetuar Bloqueio" once the branch's address
# column is gone.
lock_run() {
  local start
  start=$(find_window "Quivra Exportação contábil")
  [ -n "$start" ] || return
  settle
  xdotool windowactivate --sync "$start" >/dev/null 2>&1
  sleep 0.3
  press space
  find_window "Contabilidade - Parâmetros para exportação" >/dev/null
  sleep 0.5
  settle
  for _ in 1 2 3 4 5; do press ctrl+shift+Tab; done
  press alt+q
  press Tab; press Tab; press space
  press Tab; press space
  press Tab; press Tab
  xdotool type --delay 80 01012020; settle
  press Tab
  xdotool type --delay 80 02012020; settle
  /usr/bin/python3 "$sql" "$database" "ALTER TABLE PRC_FILIAL RENAME COLUMN END_FILILAL TO END_FILIAL_FORA"
  press alt+f
}
if [ "$mode" = jobAbort ]; then
  lock_run
fi
window=$(find_window "$window_name")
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

output=$(xvfb-run -a -n "$xvfb_server_num" -s "-screen 0 1366x768x24" "$work/session.sh" "$program" "$window_name" \
  "$keys" "$mode" "$database" "$work/sql.py" 2>&1)
echo "$output"
status=$(printf '%s\n' "$output" | sed -n 's/^status: //p' | tail -1)
if [ "$status" != "0" ]; then
  echo "program_exit_test ($mode): exit status ${status:-unknown}, expected 0"
  exit 1
fi
if [ "$mode" = jobAbort ]; then
  # The run's transaction was rolled back by the connection's close: no journal left to roll back
  # at the next open, and no day of the run locked.
  if [ -e "$database-journal" ]; then
    echo "program_exit_test ($mode): the run's journal was left beside the database"
    exit 1
  fi
  locked=$(/usr/bin/python3 "$work/sql.py" "$database" "SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT BETWEEN '2020-01-01' AND '2020-01-02'")
  if [ "$locked" != "0" ]; then
    echo "program_exit_test ($mode): $locked days of the run were written"
    exit 1
  fi
fi
echo "program_exit_test ($mode): exit status 0"

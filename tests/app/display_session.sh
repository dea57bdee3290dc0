# Sourced by the tests that run the real program under a virtual display: checks the tools (exit
# 77, skipped, when one is missing, unless QUENDRAL_REQUIRE_SERVICES is set: then a failure), and
# gives the program a fresh set of folders of its own under $work, removed at the end.
# $test_name names the test in its messages.
for tool in xvfb-run openbox xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$test_name: $tool is not installed"
    [ -n "${QUENDRAL_REQUIRE_SERVICES:-}" ] && exit 1
    exit 77
  fi
done

# The display number the search for a free one starts from: this run's own, so that a suite run
# beside this one (another clone's) does not start its search at the same number as this one and
# take it in the moment between xvfb-run's look and its server's start.
xvfb_server_num=$((100 + $$ % 20000))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUENDRAL_WINDOWS_DIR=$work/windows QUENDRAL_DRIVE_C=$work/c QUENDRAL_DATA_DIR=$work/data HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$QUENDRAL_WINDOWS_DIR" "$QUENDRAL_DRIVE_C" "$QUENDRAL_DATA_DIR" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# A plain configuration (not yet scrambled) naming an SQLite file in a folder that does not exist.
write_missing_database_ini() {
  printf '[Banco de Dados]\r\nNome=SQLITE\r\nServidor=localhost\r\nArquivo Dados=%s\r\nAmbiente=TESTE\r\nUser Name=quendral\r\nPassword=\r\nConexao=0\r\nAutentica Windows=0\r\nSecurity=0\r\n' \
    "$work/missing/suite.sqlite" >"$QUENDRAL_WINDOWS_DIR/VELMO2.INI"
}

# Sourced inside the virtual display by each session: starts the window manager and waits until
# it answers (30 s at most, on a loaded machine it can take seconds); sets $wm. Without it every
# activation the tests ask for would fail one by one, so a window manager that never comes is
# said once and ends the session with a failure.
cat >"$work/window_manager.sh" <<'WM'
openbox >/dev/null 2>&1 &
wm=$!
wm_up=""
for _ in $(seq 1 300); do
  # The window manager answers for the desktops once it serves the activations (_NET_*).
  xdotool get_desktop >/dev/null 2>&1 && { wm_up=1; break; }
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wm_up" ]; then
  echo "the window manager (openbox) did not start"
  kill "$wm" 2>/dev/null
  exit 1
fi
sleep 0.5
WM
export QUENDRAL_WINDOW_MANAGER_START=$work/window_manager.sh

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

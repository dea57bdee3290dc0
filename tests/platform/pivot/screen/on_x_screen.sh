#!/usr/bin/env bash
# Runs a test program on a virtual X screen of its own (xvfb-run), Qt drawing through X, so that
# the test can capture what the screen shows. Exit 77 (skipped) when xvfb-run is missing, unless
# QUENDRAL_REQUIRE_SERVICES is set: then a failure.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "on_x_screen: xvfb-run is not installed"
  [ -n "${QUENDRAL_REQUIRE_SERVICES:-}" ] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
# The search for a free display starts at a number of this run's own (see display_session.sh).
xvfb-run -a -n $((100 + $$ % 20000)) -s "-screen 0 1366x768x24" "$@"

#!/usr/bin/env bash
# Runs a test program (the arguments: the program, then its own arguments) under a virtual display
# with a window manager, on Qt's X11 platform: the windows a test brings to the front are
# activated by the window manager itself (xdotool asks it), as a clerk's click or Alt+Tab does.
# Exit 77 (skipped) when xvfb-run, openbox or xdotool is missing, unless QUENDRAL_REQUIRE_SERVICES
# is set: then the missing tools are a failure. Otherwise the test program's own status.
set -u

test_name=under_window_manager
. "$(dirname "$0")/display_session.sh"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
. "$QUENDRAL_WINDOW_MANAGER_START"
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm" 2>/dev/null
exit $status
SESSION
chmod +x "$work/session.sh"

xvfb-run -a -n "$xvfb_server_num" -s "-screen 0 1366x768x24" "$work/session.sh" "$@"

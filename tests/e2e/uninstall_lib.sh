# Driving the uninstaller under Wine (source after lib.sh).

# Starts Uninstall.exe from the install folder $1 (a path under drive_c) as
# its start-menu link does, with that folder current, and answers the
# question with $2 (yes or no); a box during the removal is closed with
# Enter. Screenshots of the question and of such a box (with the progress
# window behind it) go to $3-question.png and $3-box.png when $3 is given.
# Returns 0 when the program ended within a minute; its exit code is in
# E2E_UNINSTALL_RC.
e2e_uninstall() {
  local folder=$1 answer=$2 shots=${3:-} pid box
  pushd "$folder" >/dev/null || return 1
  e2e_spawn "$folder/Uninstall.exe"
  pid=$E2E_PID
  popd >/dev/null
  if e2e_wait_for 60 e2e_has_window '#32770'; then
    sleep 0.5
    [ -n "$shots" ] && e2e_screenshot "$shots-question.png"
    # A box without a window manager gets no keyboard focus by itself.
    box=$(xdotool search --name '^Confirm$' | head -1)
    [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null
    if [ "$answer" = yes ]; then xdotool key y; else xdotool key n; fi
    e2e_wait_for 20 e2e_no_window '#32770'
    # A box during the removal (the tray program still in use) is shown over
    # the progress window, then closed with Enter.
    while e2e_wait_for 5 e2e_has_window '#32770'; do
      sleep 0.5
      box=$(xdotool search --name '^Information$' | head -1)
      # Both windows are centred: the box moves down to show the progress window.
      [ -n "$box" ] && [ -n "$shots" ] && xdotool windowmove "$box" x 520 2>/dev/null && sleep 0.5
      [ -n "$shots" ] && e2e_screenshot "$shots-box.png"
      [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null
      xdotool key Return
      e2e_wait_for 10 e2e_no_window '#32770'
    done
  fi
  if e2e_wait_for 60 bash -c "! kill -0 $pid 2>/dev/null"; then
    wait "$pid"
    E2E_UNINSTALL_RC=$?
    return 0
  fi
  kill "$pid" 2>/dev/null
  E2E_UNINSTALL_RC=running
  return 1
}

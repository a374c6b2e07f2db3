#!/usr/bin/env bash
# Runs the real Plumeread window under a private Xvfb display: it opens the mail named on its command
# line, a second start steps aside with exit code 1 and hands its file to the running window, closing
# from the File menu and by SIGTERM both end with exit code 0 and leave "plumerd.ini" (with the files
# opened, newest first) and "plumerd.fnt", and a start after a crash takes over.
# Usage: end_to_end.sh PLUMEREAD MAIL.eml      (exit 77: skipped, Xvfb or xdotool missing)
# Set PLUMEREAD_SCREENSHOT=file.png to keep a picture of the window with the decoded mail.
set -u

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mail=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d /tmp/plumeread-e2e.XXXXXX)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
export PLUMEREAD_CONFIG_DIR=$work/config
export XDG_CONFIG_HOME=$work/xdg-config
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# In a sanitizer build, leaks of the system libraries behind the X11 platform are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# A display of our own; Xvfb tells the number it took.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "FAILED: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=:$display
for _ in $(seq 100); do
  timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
if ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "FAILED: display $DISPLAY does not answer"
  cat "$work/xvfb.log"
  exit 1
fi

# Waits for the main window of the given process and prints its id. A loaded machine may take many
# seconds to start the first Qt program (fonts, plugins), so the wait is bounded by time: 60 s.
window_of() {
  local pid=$1 id deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(timeout 5 xdotool search --pid "$pid" --name '^Plumeread$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits for the program to end and sets `code` to its exit code ("timeout" when it does not end).
wait_for_exit() {
  code=timeout
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      code=$?
      break
    fi
    sleep 0.1
  done
  app_pid=
}

start() {
  "$program" "$@" >>"$work/app.log" 2>&1 &
  app_pid=$!
}

# 1. A start with a mail on the command line shows the window.
start "$mail" ignored-second-argument
window=$(window_of "$app_pid")
check "the window appears" test -n "$window"

# 2. A second start steps aside with exit code 1 and leaves the first running; a second start with a
# file hands the file to the first, which opens it (named relative to the second start's folder).
timeout 30 "$program" >>"$work/app.log" 2>&1
check "a second start exits with 1" test $? -eq 1
check "the first instance still runs" kill -0 "$app_pid"
mkdir "$work/mails"
cp "$mail" "$work/mails/second mail.eml"
(cd "$work/mails" && timeout 30 "$program" "second mail.eml" >>"$work/app.log" 2>&1)
check "a second start with a file exits with 1" test $? -eq 1
check "the first instance still runs after it" kill -0 "$app_pid"

if [ -n "${PLUMEREAD_SCREENSHOT:-}" ] && command -v import >/dev/null 2>&1; then
  sleep 0.5
  import -window root "$PLUMEREAD_SCREENSHOT"
fi

# 3. File > Exit from the keyboard closes the window, writes both files and ends with 0.
if [ -n "$window" ]; then
  # Every step is bounded: "windowfocus --sync" alone waits for ever when focus never moves.
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
  timeout 10 xdotool key --clearmodifiers alt+f
  sleep 0.3
  timeout 10 xdotool key x
fi
wait_for_exit
check "File > Exit ends with exit code 0 (got $code)" test "$code" = 0
check "plumerd.ini is written" grep -q '^Version=1.8' "$PLUMEREAD_CONFIG_DIR/plumerd.ini"
check "plumerd.ini holds the window's place" grep -q '^POS_W=' "$PLUMEREAD_CONFIG_DIR/plumerd.ini"
check "plumerd.fnt is written" test "$(head -c 4 "$PLUMEREAD_CONFIG_DIR/plumerd.fnt")" = TPF0
# The window opened the second start's file after its own: both are recent files, newest first.
check "the second start's file was opened" grep -qx "File1=$work/mails/second mail.eml.\{0,1\}" "$PLUMEREAD_CONFIG_DIR/plumerd.ini"
check "after the command line's file" grep -qx "File2=$(cd "$(dirname "$mail")" && pwd)/$(basename "$mail").\{0,1\}" "$PLUMEREAD_CONFIG_DIR/plumerd.ini"

# 4. SIGTERM closes the window the same way; options stored before are kept.
sed -i 's/^WORD_WRAP=1/WORD_WRAP=0/' "$PLUMEREAD_CONFIG_DIR/plumerd.ini"
rm -f "$PLUMEREAD_CONFIG_DIR/plumerd.fnt"
start
check "the window appears again" window_of "$app_pid" >/dev/null
kill -TERM "$app_pid"
wait_for_exit
check "SIGTERM ends with exit code 0 (got $code)" test "$code" = 0
check "the option is kept" grep -q '^WORD_WRAP=0' "$PLUMEREAD_CONFIG_DIR/plumerd.ini"
check "plumerd.fnt is written again" test -s "$PLUMEREAD_CONFIG_DIR/plumerd.fnt"

# 5. After a crash (SIGKILL) the next start takes over the lock and runs.
start
window_of "$app_pid" >/dev/null
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
start
check "a start after a crash shows the window" window_of "$app_pid" >/dev/null
kill -TERM "$app_pid"
wait_for_exit
check "and ends normally (got $code)" test "$code" = 0

if [ "$failures" -ne 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  exit 1
fi
echo "end-to-end: all checks passed"

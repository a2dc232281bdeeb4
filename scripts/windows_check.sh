# The Windows program checked under wine against the Linux program (sourced
# by scripts/test.sh for its windows stage):
#
#   windows_check BUILD_DIR LINUX_PROGRAM
#
# the unit tests under wine; the exports byte-identical to the Linux
# program's for a table of entries, each format; the exit statuses; the
# zip unpacked and run; the window on Xvfb (its picture, a key, S, Esc);
# the prompt in tmux (Backspace, Ctrl+U, Ctrl+C). Each check prints "ok" or
# "FAILED" with its name; the function fails when any did. What wine cannot
# show is in docs/windows.md.

# Entries and options of the export table: NAME|ENTRY|OPTIONS.
WINDOWS_EXPORT_CASES=("0.5|0.5|" "-0.3|-0.3|" ".9|.9|" "5e-1|5e-1|" "0|0|" "0.999|0.999|"
  "focus||--focus 1.2,0.3" "trace|0.5|--trace")
WINDOWS_FORMATS=(png gif webp svg)

windows_checks_failed=0
windows_result() {
  local name=$1 status=$2
  if [ "$status" -eq 0 ]; then
    echo "ok      $name"
  else
    echo "FAILED  $name"
    windows_checks_failed=$((windows_checks_failed + 1))
  fi
}

# Runs PROGRAM (a Linux program, or an exe under wine) in FOLDER with the
# entry on standard input (none: /dev/null); its status on standard output.
windows_run_in() {
  local folder=$1 program=$2 entry=$3
  shift 3
  local runner=()
  [[ "$program" == *.exe ]] && runner=(wine)
  local status=0
  if [ -n "$entry" ]; then
    (cd "$folder" && printf '%s\n' "$entry" | "${runner[@]}" "$program" "$@" > out.txt 2> err.txt) ||
      status=$?
  else
    (cd "$folder" && "${runner[@]}" "$program" "$@" < /dev/null > out.txt 2> err.txt) || status=$?
  fi
  echo "$status"
}

windows_check_exports() {
  local work=$1 exe=$2 linux=$3
  local entry name options format status=0 pids=()
  for program in linux windows; do
    local binary=$linux
    [ "$program" = windows ] && binary=$exe
    for entry in "${WINDOWS_EXPORT_CASES[@]}"; do
      IFS='|' read -r name value options <<< "$entry"
      for format in "${WINDOWS_FORMATS[@]}"; do
        local folder=$work/exports/$program/$name.$format
        mkdir -p "$folder"
        # shellcheck disable=SC2086  # the options are words
        windows_run_in "$folder" "$binary" "$value" --headless $options --export "e.$format" \
          > "$folder/status" &
        pids+=($!)
      done
    done
  done
  wait "${pids[@]}"
  for entry in "${WINDOWS_EXPORT_CASES[@]}"; do
    IFS='|' read -r name value options <<< "$entry"
    for format in "${WINDOWS_FORMATS[@]}"; do
      local here=$work/exports/windows/$name.$format there=$work/exports/linux/$name.$format
      if [ "$(cat "$here/status")" != 0 ] || ! [ -s "$there/e.$format" ] ||
        ! cmp -s "$here/e.$format" "$there/e.$format"; then
        echo "  $name.$format: status $(cat "$here/status"), not the Linux program's bytes" >&2
        status=1
      fi
    done
  done
  windows_result "exports byte-identical to Linux's (${#WINDOWS_EXPORT_CASES[@]} entries x ${WINDOWS_FORMATS[*]})" $status
}

# Each case: NAME|ENTRY|STATUS|OPTIONS; the status and standard error as on
# Linux (but for the MP4, refused on Windows alone); a run-time error's
# line in its form (the address is each build's own).
windows_check_statuses() {
  local work=$1 exe=$2 linux=$3
  local cases=("not a number|abc|106|" "too large to store|1e40|205|" "outside the circle|1.5|2|"
    "bad option||2|--frames 0" "input ended (the null device is no console)||3|")
  local entry name value expected options status=0
  for entry in "${cases[@]}"; do
    IFS='|' read -r name value expected options <<< "$entry"
    local here=$work/status/windows/$name there=$work/status/linux/$name
    mkdir -p "$here" "$there"
    # shellcheck disable=SC2086
    local got linux_got
    got=$(windows_run_in "$here" "$exe" "$value" --headless $options --export s.png)
    # shellcheck disable=SC2086
    linux_got=$(windows_run_in "$there" "$linux" "$value" --headless $options --export s.png)
    if [ "$got" != "$expected" ] || [ "$linux_got" != "$expected" ] ||
      ! cmp -s "$here/err.txt" "$there/err.txt"; then
      echo "  $name: status $got (Linux $linux_got, wanted $expected), or another message" >&2
      status=1
    fi
    if [ "$expected" -ge 100 ] &&
      ! grep -Eq "^Runtime error $expected at [0-9A-F]{4}:[0-9A-F]{4}\.$" "$here/out.txt"; then
      echo "  $name: no run-time error line: $(cat "$here/out.txt")" >&2
      status=1
    fi
    if [ -e "$here/s.png" ]; then
      echo "  $name: left s.png" >&2
      status=1
    fi
  done
  local here=$work/status/windows/mp4
  mkdir -p "$here"
  local got
  got=$(windows_run_in "$here" "$exe" 0.5 --headless --export turn.mp4)
  if [ "$got" != 2 ] || ! grep -q "MP4 is not available on Windows" "$here/err.txt" ||
    [ -s "$here/out.txt" ]; then
    echo "  mp4: status $got: $(cat "$here/err.txt")" >&2
    status=1
  fi
  windows_result "exit statuses 106, 205, 2 (and MP4 refused), 3" $status
}

# Exports that cannot be written: status 4, the Linux program's message,
# and nothing left; a read-only file (which root on Linux would replace)
# keeps its bytes.
windows_check_faults() {
  local work=$1 exe=$2 linux=$3 status=0
  local target side
  for target in "nowhere/e.png" "folder.png"; do
    for side in windows linux; do
      local folder=$work/faults/$side/${target%%/*}
      mkdir -p "$folder/folder.png"
      local binary=$exe
      [ "$side" = linux ] && binary=$linux
      windows_run_in "$folder" "$binary" 0.5 --headless --export "$target" > "$folder/status"
    done
    local here=$work/faults/windows/${target%%/*} there=$work/faults/linux/${target%%/*}
    if [ "$(cat "$here/status")" != 4 ] || ! cmp -s "$here/err.txt" "$there/err.txt" ||
      [ "$(ls "$here")" != "$(ls "$there")" ]; then
      echo "  $target: status $(cat "$here/status"): $(cat "$here/err.txt")" >&2
      status=1
    fi
  done
  local folder=$work/faults/read-only
  mkdir -p "$folder"
  echo mine > "$folder/locked.png"
  chmod 444 "$folder/locked.png"
  local got
  got=$(windows_run_in "$folder" "$exe" 0.5 --headless --export locked.png)
  if [ "$got" != 4 ] || [ "$(cat "$folder/locked.png")" != mine ] ||
    ! grep -q 'cannot write locked.png: Permission denied' "$folder/err.txt" ||
    [ "$(cd "$folder" && echo *)" != "err.txt locked.png out.txt" ]; then
    echo "  read-only: status $got: $(cat "$folder/err.txt")" >&2
    status=1
  fi
  windows_result "exports that cannot be written: status 4, the reason, nothing left" $status
}

# The zip as a user gets it: unpacked anywhere (a folder with a non-ASCII
# name), its exe draws the demonstration.
windows_check_zip() {
  local work=$1 build=$2 linux=$3
  local zip status=0
  zip=$(echo "$build"/ellipse-envelope-*-windows-x86_64.zip)
  local folder="$work/zip/Schüler Ordner"
  mkdir -p "$folder"
  (cd "$folder" && cmake -E tar xf "$zip") || status=1
  local unpacked
  unpacked=$(echo "$folder"/ellipse-envelope-*-windows-x86_64)
  local file
  for file in ellipse-envelope.exe README.txt ellipse-envelope.txt LICENSE.txt; do
    [ -s "$unpacked/$file" ] || { echo "  the zip has no $file" >&2; status=1; }
  done
  grep -q $'\r$' "$unpacked/README.txt" || { echo "  README.txt has no Windows line ends" >&2; status=1; }
  mkdir -p "$work/zip/linux"
  local got
  got=$(windows_run_in "$folder" "$unpacked/ellipse-envelope.exe" 0.5 --headless --export "Bild ä.png")
  windows_run_in "$work/zip/linux" "$linux" 0.5 --headless --export e.png > /dev/null
  if [ "$got" != 0 ] || ! cmp -s "$folder/Bild ä.png" "$work/zip/linux/e.png"; then
    echo "  the unpacked exe: status $got, or not the Linux picture" >&2
    status=1
  fi
  windows_result "the zip: its files, its exe draws the demonstration from a non-ASCII folder" $status
}

# The window on a display of its own: the first step frozen by a key in the
# first (long) pause, so that both programs show the same picture.
windows_window_run() {
  local folder=$1 program=$2 display=$3 frozen=$4
  local runner=()
  [[ "$program" == *.exe ]] && runner=(wine)
  mkdir -p "$folder"
  (cd "$folder" && status=0 && { printf '0.5\n' | DISPLAY=:$display "${runner[@]}" "$program" \
    --pause-ms 8000 > out.txt 2> err.txt || status=$?; } && echo "$status" > status) &
  local window="" i
  for i in $(seq 1 120); do
    window=$(DISPLAY=:$display xdotool search --onlyvisible --name '^ellipse-envelope$' 2>/dev/null |
      head -n 1)
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || { echo "  $program: no window" >&2; return 1; }
  DISPLAY=:$display xdotool windowfocus --sync "$window" 2> /dev/null || true
  sleep 2  # well within a frame's pause, so both programs freeze at the same step
  DISPLAY=:$display xdotool key space || return 1
  # The key acts once the pause is over: the frozen picture awaited, the
  # final picture after the first, second or third frame.
  local frames
  for i in $(seq 1 60); do
    sleep 0.25
    DISPLAY=:$display import -window "$window" "$folder/shot.png" || return 1
    for frames in 1 2 3; do
      if [ "$(compare -metric AE "$frozen/$frames.png" "$folder/shot.png" null: 2>&1)" = 0 ]; then
        echo "$frames" > "$folder/frozen-after"
        break 2
      fi
    done
  done
  [ -s "$folder/frozen-after" ] || { echo "  $program: the key froze no final picture" >&2; return 1; }
  DISPLAY=:$display xdotool key s || return 1
  for i in $(seq 1 40); do
    ls "$folder"/ellipse-envelope-*.png > /dev/null 2>&1 && break
    sleep 0.25
  done
  sleep 0.5
  DISPLAY=:$display xdotool key Escape || return 1
  for i in $(seq 1 80); do
    [ -s "$folder/status" ] && break
    sleep 0.25
  done
  [ -s "$folder/status" ] || { echo "  $program: Esc did not end it" >&2; return 1; }
}

# Waits for a window whose title matches TITLE (a regular expression);
# its id on standard output.
windows_wait_window() {
  local display=$1 title=$2 window="" i
  for i in $(seq 1 120); do
    window=$(DISPLAY=:$display xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.25
  done
  echo "$window"
}

# The exe double-clicked (started by a stand-in for Explorer, in a console
# of its own): a refused entry's message stays until Enter, status 106; an
# entry opens the window, and Esc there ends with 0 at once.
windows_check_double_click() {
  local work=$1 exe=$2 display=$3
  local explorer=$4 status=0 case
  for case in refused drawn; do
    local folder=$work/double-click/$case
    mkdir -p "$folder"
    (cd "$folder" && status=0 && { DISPLAY=:$display wine "$explorer" "$(winepath -w "$exe")" \
      > /dev/null 2>&1 || status=$?; } && echo "$status" > status) &
    local console
    console=$(windows_wait_window "$display" 'ellipse-envelope\.exe$')
    [ -n "$console" ] || { echo "  $case: no console window" >&2; status=1; continue; }
    DISPLAY=:$display xdotool windowfocus --sync "$console" 2> /dev/null || true
    if [ "$case" = refused ]; then
      DISPLAY=:$display xdotool type --delay 50 abc
      DISPLAY=:$display xdotool key Return
      sleep 3
      [ ! -e "$folder/status" ] || { echo "  the refused entry's console closed at once" >&2; status=1; }
      DISPLAY=:$display xdotool key Return
    else
      DISPLAY=:$display xdotool type --delay 50 0.5
      DISPLAY=:$display xdotool key Return
      local window
      window=$(windows_wait_window "$display" '^ellipse-envelope$')
      [ -n "$window" ] || { echo "  no window after the entry" >&2; status=1; }
      DISPLAY=:$display xdotool windowfocus --sync "$window" 2> /dev/null || true
      DISPLAY=:$display xdotool key space
      sleep 1
      DISPLAY=:$display xdotool key Escape
    fi
    local i
    for i in $(seq 1 60); do
      [ -s "$folder/status" ] && break
      sleep 0.25
    done
  done
  [ "$(cat "$work/double-click/refused/status" 2> /dev/null)" = 106 ] ||
    { echo "  refused: status $(cat "$work/double-click/refused/status" 2> /dev/null)" >&2; status=1; }
  [ "$(cat "$work/double-click/drawn/status" 2> /dev/null)" = 0 ] ||
    { echo "  drawn: status $(cat "$work/double-click/drawn/status" 2> /dev/null)" >&2; status=1; }
  windows_result "double-clicked: its console and window; a refused entry's message stays until Enter" $status
}

# The window closed (Alt+F4, as its close button) while an export is being
# written: status 4, the message, and no file left, the temporary one
# included.
windows_check_window_close() {
  local work=$1 exe=$2 display=$3 status=0
  local folder=$work/window-close
  mkdir -p "$folder"
  (cd "$folder" && status=0 && { printf '0.5\n' | DISPLAY=:$display wine "$exe" --export e.gif \
    > out.txt 2> err.txt || status=$?; } && echo "$status" > status) &
  local window
  window=$(windows_wait_window "$display" '^ellipse-envelope$')
  [ -n "$window" ] || { echo "  no window" >&2; status=1; }
  sleep 1
  ls "$folder"/e.gif.tmp-* > /dev/null 2>&1 || { echo "  no export under way" >&2; status=1; }
  DISPLAY=:$display xdotool windowfocus --sync "$window" 2> /dev/null || true
  DISPLAY=:$display xdotool key alt+F4
  local i
  for i in $(seq 1 60); do
    [ -s "$folder/status" ] && break
    sleep 0.25
  done
  [ "$(cat "$folder/status" 2> /dev/null)" = 4 ] ||
    { echo "  status $(cat "$folder/status" 2> /dev/null)" >&2; status=1; }
  grep -q 'e.gif was not written: the window was closed' "$folder/err.txt" ||
    { echo "  no message: $(cat "$folder/err.txt")" >&2; status=1; }
  if ls "$folder"/e.gif* > /dev/null 2>&1; then
    echo "  left: $(cd "$folder" && echo e.gif*)" >&2
    status=1
  fi
  windows_result "the window closed during an export: status 4, nothing left" $status
}

windows_check_window() {
  local work=$1 exe=$2 linux=$3 explorer=$4
  local display status=0 xvfb
  exec {displayfd}> "$work/display"
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  exec {displayfd}>&-
  local i
  for i in $(seq 1 40); do
    display=$(cat "$work/display" 2> /dev/null)
    [ -n "$display" ] && break
    sleep 0.25
  done
  # The final pictures after one, two and three frames, as the Linux
  # program exports them: what a key early in the run freezes.
  local frozen=$work/window/frozen frames
  mkdir -p "$frozen"
  for frames in 1 2 3; do
    windows_run_in "$frozen" "$linux" 0.5 --headless --frames "$frames" --export "$frames.png" > /dev/null
  done
  windows_window_run "$work/window/linux" "$linux" "$display" "$frozen" || status=1
  windows_window_run "$work/window/windows" "$exe" "$display" "$frozen" || status=1
  windows_check_double_click "$work" "$exe" "$display" "$explorer"
  windows_check_window_close "$work" "$exe" "$display"
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  if [ "$status" -eq 0 ]; then
    local difference after
    after=$(cat "$work/window/windows/frozen-after")
    difference=$(compare -metric AE "$work/window/linux/shot.png" "$work/window/windows/shot.png" \
      null: 2>&1) || true
    [ "$difference" = 0 ] ||
      { echo "  the window's picture: $difference pixels differ from the Linux window's" >&2; status=1; }
    cmp -s "$(echo "$work/window/windows"/ellipse-envelope-*.png)" "$frozen/$after.png" ||
      { echo "  S saved other bytes than the frozen picture's export" >&2; status=1; }
    local saved linux_saved
    saved=$(echo "$work/window/windows"/ellipse-envelope-*.png)
    linux_saved=$(echo "$work/window/linux"/ellipse-envelope-*.png)
    cmp -s "$saved" "$linux_saved" || { echo "  S saved other bytes than on Linux" >&2; status=1; }
    [ "$(cat "$work/window/windows/status")" = 0 ] ||
      { echo "  Esc ended with status $(cat "$work/window/windows/status")" >&2; status=1; }
  fi
  windows_result "the window under wine: the Linux window's picture, a key, S's bytes, Esc's 0" $status
}

# The prompt in a terminal: KEYS typed (tmux send-keys words, one send each),
# then the status and the export looked at.
windows_prompt_run() {
  local folder=$1 exe=$2 socket=$3
  shift 3
  mkdir -p "$folder"
  tmux -L "$socket" new-session -d -x 100 -y 30 -c "$folder" \
    "WINEDEBUG=-all wine '$exe' --headless --export e.png; echo \$? > status; sleep 60"
  local i
  for i in $(seq 1 80); do
    tmux -L "$socket" capture-pane -p -t 0 | grep -q 'Enter the abscissa' && break
    sleep 0.25
  done
  local key
  for key in "$@"; do
    tmux -L "$socket" send-keys -t 0 "$key"
    sleep 0.3
  done
  for i in $(seq 1 80); do
    [ -s "$folder/status" ] && break
    sleep 0.25
  done
  tmux -L "$socket" capture-pane -p -t 0 > "$folder/pane.txt"
  tmux -L "$socket" kill-server 2> /dev/null || true
}

windows_check_prompt() {
  local work=$1 exe=$2 linux=$3
  local status=0 socket=ellipse-windows-$$
  mkdir -p "$work/prompt/linux"
  windows_run_in "$work/prompt/linux" "$linux" 0.5 --headless --export e.png > /dev/null
  local reference=$work/prompt/linux/e.png
  windows_prompt_run "$work/prompt/backspace" "$exe" "$socket-b" 0.9 BSpace 5 Enter
  windows_prompt_run "$work/prompt/ctrl-u" "$exe" "$socket-u" 0.3 C-u 0.5 Enter
  windows_prompt_run "$work/prompt/ctrl-c" "$exe" "$socket-c" 0.1 C-c
  local case
  for case in backspace ctrl-u; do
    if [ "$(cat "$work/prompt/$case/status" 2> /dev/null)" != 0 ] ||
      ! cmp -s "$work/prompt/$case/e.png" "$reference"; then
      echo "  $case: status $(cat "$work/prompt/$case/status" 2> /dev/null), or not the picture of 0.5" >&2
      status=1
    fi
  done
  local here=$work/prompt/ctrl-c
  if [ "$(cat "$here/status" 2> /dev/null)" != 255 ] || ! grep -q '0\.1^C$' "$here/pane.txt" ||
    [ -e "$here/e.png" ]; then
    echo "  ctrl-c: status $(cat "$here/status" 2> /dev/null): $(cat "$here/pane.txt")" >&2
    status=1
  fi
  windows_result "the prompt in a terminal: Backspace, Ctrl+U, Ctrl+C (\"^C\", 255)" $status
}

windows_check() {
  local build=$1 linux=$2
  local exe=$build/ellipse-envelope.exe
  export WINEDEBUG=-all WINEPREFIX=$build/wine
  # A fresh prefix without the .NET and HTML engines, which wine would
  # offer to download.
  if [ ! -d "$WINEPREFIX" ]; then
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i > /dev/null 2>&1 || true
  fi
  windows_checks_failed=0
  local work
  work=$(mktemp -d)
  local status=0
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"${JOBS:-$(nproc)}" \
    > "$work/ctest.log" 2>&1 || status=1
  [ "$status" -eq 0 ] || tail -n 40 "$work/ctest.log"
  windows_result "unit tests under wine ($(grep -Eo 'out of [0-9]+' "$work/ctest.log" | tr -dc 0-9) tests)" \
    $status
  windows_check_exports "$work" "$exe" "$linux"
  windows_check_statuses "$work" "$exe" "$linux"
  windows_check_faults "$work" "$exe" "$linux"
  windows_check_zip "$work" "$build" "$linux"
  windows_check_window "$work" "$exe" "$linux" "$build/stand-in/explorer.exe"
  windows_check_prompt "$work" "$exe" "$linux"
  wineserver -k 2> /dev/null || true
  if [ "$windows_checks_failed" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "the runs are kept in $work" >&2
  fi
  [ "$windows_checks_failed" -eq 0 ]
}

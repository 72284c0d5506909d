#!/usr/bin/env bash
# Installs what is missing, builds ViewHistory.exe and runs it under Wine from build/run, beside
# a history folder (the demo messages when there is none yet). With a display it runs there
# until its window is closed; without one it runs in its own virtual display, where the demo
# driver lists the fullest category and previews its newest message; then a screenshot of the
# whole window is saved, its path printed and the program closed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --run

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target demo_history
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target ViewHistory demo_driver

run_dir=build/run
mkdir -p "$run_dir"
cp build/windows/history_window/ViewHistory.exe "$run_dir/"
if [ ! -d "$run_dir/history" ]; then
    cp -r build/native/demo/history "$run_dir/history"
    echo "Demo history: $run_dir/history"
fi

had_display=${DISPLAY:-}
source scripts/wine-env.sh build/windows
trap krv_wine_stop EXIT

if [ -n "$had_display" ]; then
    wine "$run_dir/ViewHistory.exe"
    exit
fi

# Ends the process started here, and no other program of the same name. It keeps nothing to save.
close_program() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "ViewHistory.exe ended"
}

wine "$run_dir/ViewHistory.exe" &
program=$!
# The driver waits for the window itself, clicks as a user would and returns once the status
# line shows the previewed message's link.
if ! wine build/windows/tests/e2e/demo_driver.exe; then
    echo "The demo driver could not show a message" >&2
    close_program
    exit 1
fi
# The window's own X window, wherever it lies on the screen.
window_id=$(xwininfo -root -tree | awk '/KorvanWisplet/ { print $1; exit }')
if [ -z "$window_id" ]; then
    echo "ViewHistory.exe showed no window" >&2
    close_program
    exit 1
fi
# Give the window time to paint what the driver's clicks changed before it is photographed.
sleep 1
screenshot=$(realpath "$run_dir")/screenshot.png
import -display "$DISPLAY" -window "$window_id" "$screenshot"
echo "Screenshot: $screenshot"

close_program

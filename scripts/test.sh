#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: native (krvmsg under valgrind among
# them), sanitized (the listing's tests also under ThreadSanitizer), a minute of fuzzing under
# clang, and the Windows build under Wine. Ends with CTest's summary of the Windows run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
failed=0
run_preset() {
    local preset=$1
    echo "=== $preset ==="
    cmake --preset "$preset" >/dev/null
    # The demo history folder is packed by the tool under test: a broken krvmsg shows here too.
    cmake --build --preset "$preset" -j "$jobs" --target all demo_history
    ctest --preset "$preset" -j "$jobs" || failed=1
}

run_preset native
run_preset native-asan

# ThreadSanitizer watches the store's listing tests, whose reads run on threads of their own: only
# those are built (the preset names them) and run.
echo "=== native-tsan ==="
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$jobs"
ctest --preset native-tsan -j "$jobs" || failed=1

echo "=== fuzz ==="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# One fuzzer at a time, so that each gets the time it is given.
ctest --preset fuzz || failed=1

echo "=== windows ==="
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# The release zip, which a test unpacks and runs.
cmake --build --preset windows --target package >/dev/null
(
    # Windows of the tests never appear on the desktop of whoever runs this.
    export KRV_OWN_DISPLAY=1
    # Beside the || below, set -e stops nothing in here: a failed setup must end the subshell.
    source scripts/wine-env.sh build/windows || exit
    trap krv_wine_stop EXIT
    # Windows tests share one display and one Wine server: they run one at a time.
    # A test whose Wine process fails to start under load is run once more; one that fails
    # twice fails the run.
    ctest --preset windows --repeat until-pass:2
) || failed=1

exit "$failed"

#!/usr/bin/env bash
# Sources scripts/wine-env.sh as the run command does, under set -e, with stand-ins for Wine and
# Xvfb that fail where a case says, and checks what the caller and the setup log show.
# Usage: wine_env_test.sh WINE_ENV_SH
set -euo pipefail
wine_env=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One stand-in under every name. It notes its command line in $FAKE_DIR/calls and fails the first
# $FAKE_FAIL_TIMES times that its command line matches the pattern $FAKE_FAIL.
mkdir "$scratch/bin"
cat >"$scratch/bin/stand-in" <<'STAND_IN'
#!/usr/bin/env bash
name=$(basename "$0")
call="$name $*"
echo "$call" >>"$FAKE_DIR/calls"
if [ -n "$FAKE_FAIL" ] && [[ "$call" == $FAKE_FAIL ]]; then
    failures=$(cat "$FAKE_DIR/failures" 2>/dev/null || echo 0)
    if [ "$failures" -lt "$FAKE_FAIL_TIMES" ]; then
        echo $((failures + 1)) >"$FAKE_DIR/failures"
        # A start that fails leaves a half-made prefix behind.
        if [ "$name" = wineboot ]; then touch "$WINEPREFIX/half-made"; fi
        echo "stand-in for $call fails" >&2
        exit 1
    fi
fi
case $name in
    Xvfb)
        echo "$$" >"$FAKE_DIR/xvfb.pid"
        echo 99 >&3
        exec sleep 60
        ;;
    wineboot)
        if [ -e "$WINEPREFIX/half-made" ]; then
            echo "stand-in for wineboot finds a half-made prefix" >&2
            exit 1
        fi
        ;;
esac
STAND_IN
chmod +x "$scratch/bin/stand-in"
for name in wine wineboot wineserver Xvfb; do
    ln -s stand-in "$scratch/bin/$name"
done

failed=0
fail() {
    echo "FAIL: $case_name: $*" >&2
    failed=1
}

# Sources the script into a caller under set -e, with the stand-ins first on PATH.
# Usage: run_caller BUILD_DIR FAKE_DIR OWN_DISPLAY FAIL_PATTERN FAIL_TIMES
run_caller() {
    local build=$1 fake_dir=$2
    mkdir -p "$build" "$fake_dir"
    PATH="$scratch/bin:$PATH" DISPLAY=:7 KRV_OWN_DISPLAY=$3 FAKE_DIR=$fake_dir FAKE_FAIL=$4 \
        FAKE_FAIL_TIMES=$5 bash -c \
        'set -euo pipefail; source "$1" "$2"; trap krv_wine_stop EXIT; echo "the caller goes on"' \
        _ "$wine_env" "$build" >"$fake_dir/out" 2>"$fake_dir/err"
}

# case | own display | stand-in that fails | times | the step named on failure (none: passes)
cases=(
    "a passing setup|0||0|"
    "a passing setup in its own display|1||0|"
    "a first start that fails once|1|wineboot *|1|"
    "a first start that fails twice|1|wineboot *|2|first start of the prefix, second try (wineboot -i)"
    "Xvfb that does not start|1|Xvfb *|1|start of Xvfb"
    "a first start that does not end|1|wineserver -w|1|end of the first start (wineserver -w)"
    "a registry change that fails|1|wine reg add *FontLink*|1|registry: font link for MS Shell Dlg"
    "a Wine server that does not start|1|wineserver -p|1|start of the Wine server (wineserver -p)"
    "a warm-up that fails|0|wine cmd *|1|warm-up (wine cmd /c exit 0)"
)
for row in "${cases[@]}"; do
    IFS='|' read -r case_name own_display fail_pattern fail_times step <<<"$row"
    build="$scratch/$case_name/build"
    fake_dir="$scratch/$case_name/fake"
    log="$build/wine-setup.log"
    status=0
    run_caller "$build" "$fake_dir" "$own_display" "$fail_pattern" "$fail_times" || status=$?
    err=$(cat "$fake_dir/err")
    if [ -z "$step" ]; then
        [ "$status" = 0 ] || fail "exits $status: $err"
        [ -z "$err" ] || fail "says: $err"
        grep -qx "the caller goes on" "$fake_dir/out" || fail "the caller stopped"
        [ -f "$build/wineprefix/.krv-ready" ] || fail "the prefix is not marked ready"
        [ ! -e "$build/wineprefix/half-made" ] || fail "the half-made prefix is kept"
    else
        [ "$status" != 0 ] || fail "exits 0"
        expected="wine-env.sh: $step failed; its output is in $(realpath "$build")/wine-setup.log"
        [ "$err" = "$expected" ] || fail "says '$err', not '$expected'"
        ! grep -q "the caller goes on" "$fake_dir/out" || fail "the caller goes on"
        # The failing stand-in's words stand right under the line that names its step.
        grep -A1 -xF "=== $step" "$log" | grep -q "^stand-in for .* fails$" ||
            fail "the log has not the step's output: $(cat "$log")"
        tail -n1 "$fake_dir/calls" | grep -qx "wineserver -k" ||
            fail "the Wine server is left running"
    fi
    if [ -f "$fake_dir/xvfb.pid" ] && kill -0 "$(cat "$fake_dir/xvfb.pid")" 2>/dev/null; then
        fail "Xvfb is left running"
    fi
done

# A prefix once set up is kept; one made by another setup is made anew.
build="$scratch/a passing setup/build"
case_name="a second run"
run_caller "$build" "$scratch/second" 0 "" 0 || fail "exits $?: $(cat "$scratch/second/err")"
! grep -q "^wineboot" "$scratch/second/calls" || fail "the prefix is started anew"
case_name="a run after a change of the setup"
echo "a checksum of another setup" >"$build/wineprefix/.krv-ready"
touch "$build/wineprefix/left-over"
run_caller "$build" "$scratch/changed" 0 "" 0 || fail "exits $?: $(cat "$scratch/changed/err")"
grep -q "^wineboot" "$scratch/changed/calls" || fail "the prefix is kept"
[ ! -e "$build/wineprefix/left-over" ] || fail "the prefix is not made from nothing"

exit "$failed"

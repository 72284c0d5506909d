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
        echo "$$" >>"$FAKE_DIR/xvfb.pids"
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

# Sources the script SOURCINGS times into a caller under set -e, with the stand-ins first on PATH,
# and the build folder BUILD_ARGS (none, or an empty one) as its arguments; the caller runs in
# FAKE_DIR/caller.
# Usage: source_in_caller FAKE_DIR OWN_DISPLAY FAIL_PATTERN FAIL_TIMES SOURCINGS [BUILD_ARGS...]
source_in_caller() {
    local fake_dir=$1 own_display=$2 fail_pattern=$3 fail_times=$4 sourcings=$5
    shift 5
    mkdir -p "$fake_dir/caller"
    (cd "$fake_dir/caller" &&
        PATH="$scratch/bin:$PATH" DISPLAY=:7 KRV_OWN_DISPLAY=$own_display FAKE_DIR=$fake_dir \
            FAKE_FAIL=$fail_pattern FAKE_FAIL_TIMES=$fail_times bash -c \
            'set -euo pipefail; wine_env=$1 sourcings=$2; shift 2
            for _ in $(seq "$sourcings"); do source "$wine_env" "$@"; done
            trap krv_wine_stop EXIT; echo "the caller goes on"' \
            _ "$wine_env" "$sourcings" "$@" >"$fake_dir/out" 2>"$fake_dir/err")
}

# Usage: run_caller BUILD_DIR FAKE_DIR OWN_DISPLAY FAIL_PATTERN FAIL_TIMES
run_caller() {
    mkdir -p "$1"
    source_in_caller "$2" "$3" "$4" "$5" 1 "$1"
}

# Fails the case when an Xvfb that a stand-in started still runs.
expect_no_xvfb_left() {
    local pid
    for pid in $(cat "$1/xvfb.pids" 2>/dev/null); do
        ! kill -0 "$pid" 2>/dev/null || fail "Xvfb $pid is left running"
    done
}

# Fails the case unless the prefix's registry values were written in one .reg file that one Wine
# start imported.
expect_one_registry_import() {
    local build=$1 calls=$2 reg text
    reg="$build/wine-setup.reg"
    [ "$(grep -c "^wine reg import Z:$(realpath "$build")/wine-setup.reg$" "$calls")" = 1 ] ||
        fail "not one import of wine-setup.reg: $(grep '^wine reg' "$calls")"
    [ "$(grep -c "^wine " "$calls")" = 2 ] || fail "Wine started for each value: $(cat "$calls")"
    [ -f "$reg" ] || { fail "no wine-setup.reg"; return; }
    [ "$(head -c2 "$reg" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "wine-setup.reg has no BOM"
    text=$(iconv -f UTF-16 -t UTF-8 "$reg" | tr -d '\r')
    local link
    link=$(printf 'wqy-microhei.ttc,WenQuanYi Micro Hei\0\0' | iconv -t UTF-16LE | od -An -v -tx1 |
        tr -s ' \n' ',' | sed 's/^,//; s/,$//')
    for line in 'Windows Registry Editor Version 5.00' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
        '"Managed"="N"' '"Decorated"="N"' '[HKEY_CURRENT_USER\Software\Wine\Fonts]' \
        '"Path"="Z:\\usr\\share\\wine\\fonts"' '"宋体"="WenQuanYi Micro Hei"' \
        '"MS Shell Dlg"="WenQuanYi Micro Hei"' "\"宋体\"=hex(7):$link" "\"Tahoma\"=hex(7):$link"; do
        grep -qxF "$line" <<<"$text" || fail "wine-setup.reg lacks $line"
    done
}

# case | own display | stand-in that fails | times | the step named on failure (none: passes)
cases=(
    "a passing setup|0||0|"
    "a passing setup in its own display|1||0|"
    "a first start that fails once|1|wineboot *|1|"
    "a first start that fails twice|1|wineboot *|2|first start of the prefix, second try (wineboot -i)"
    "Xvfb that does not start|1|Xvfb *|1|start of Xvfb"
    "a first start that does not end|1|wineserver -w|1|end of the first start (wineserver -w)"
    "a registry import that fails|1|wine reg import *|1|registry: one import of wine-setup.reg (wine reg import)"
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
        expect_one_registry_import "$build" "$fake_dir/calls"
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
    expect_no_xvfb_left "$fake_dir"
done

# No build folder, or none that exists: one line says so before anything is made or removed.
for row in "no build folder argument|" "an empty build folder argument|''" \
    "a build folder that does not exist|$scratch/nowhere"; do
    IFS='|' read -r case_name argument <<<"$row"
    fake_dir="$scratch/$case_name"
    status=0
    if [ -z "$argument" ]; then
        source_in_caller "$fake_dir" 1 "" 0 1 || status=$?
    elif [ "$argument" = "''" ]; then
        source_in_caller "$fake_dir" 1 "" 0 1 "" || status=$?
    else
        source_in_caller "$fake_dir" 1 "" 0 1 "$argument" || status=$?
    fi
    [ "$status" != 0 ] || fail "exits 0"
    [ "$(wc -l <"$fake_dir/err")" = 1 ] && grep -q "^wine-env.sh: no build folder" "$fake_dir/err" ||
        fail "says: $(cat "$fake_dir/err")"
    [ ! -e "$fake_dir/calls" ] || fail "started $(cat "$fake_dir/calls")"
    [ -z "$(ls -A "$fake_dir/caller")" ] || fail "made $(ls -A "$fake_dir/caller")"
    [ ! -e "$scratch/nowhere" ] || fail "made the build folder"
    ! grep -q "the caller goes on" "$fake_dir/out" || fail "the caller goes on"
done

# Sourced twice in its own display, it starts one Xvfb, and the caller's krv_wine_stop stops it.
case_name="sourced twice"
build="$scratch/$case_name/build"
mkdir -p "$build"
source_in_caller "$scratch/$case_name" 1 "" 0 2 "$build" || fail "exits $?: $(cat "$scratch/$case_name/err")"
[ "$(wc -l <"$scratch/$case_name/xvfb.pids")" = 1 ] || fail "started $(wc -l <"$scratch/$case_name/xvfb.pids") Xvfbs"
expect_no_xvfb_left "$scratch/$case_name"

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

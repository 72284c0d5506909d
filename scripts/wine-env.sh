# Sourced: prepares the Wine prefix of a Windows build tree, starts an X virtual frame buffer
# when there is no display and keeps one Wine server running until the caller calls
# krv_wine_stop, as a rule from its own EXIT trap; the caller's traps stay its own.
# Usage: source scripts/wine-env.sh BUILD_DIR && trap krv_wine_stop EXIT
# Sourced again, it keeps the display that it started before.
# Returns non-zero, with one line on stderr naming the step that failed, when a step fails; the
# output of every step is in BUILD_DIR/wine-setup.log.

# Nothing is removed or made before the build folder is known: with none, the paths below would
# name the root of the file system.
if [ -z "${1:-}" ]; then
    echo "wine-env.sh: no build folder given (usage: source scripts/wine-env.sh BUILD_DIR)" >&2
    return 2
fi
if [ ! -d "$1" ]; then
    echo "wine-env.sh: no build folder $1 (usage: source scripts/wine-env.sh BUILD_DIR)" >&2
    return 2
fi
krv_build_dir=$(realpath "$1")
export WINEPREFIX="$krv_build_dir/wineprefix"
export WINEDEBUG=-all
# The prefix's font mapping follows the locale: setup and every run use the same one.
export LC_ALL=C.UTF-8

krv_setup_log="$krv_build_dir/wine-setup.log"
: >"$krv_setup_log"

# A display that an earlier sourcing started is kept, and serves this one too.
krv_xvfb_pid=${krv_xvfb_pid:-}
# Stops the Wine server and the display started here.
krv_wine_stop() {
    wineserver -k 2>/dev/null || true
    if [ -n "$krv_xvfb_pid" ]; then
        kill "$krv_xvfb_pid" 2>/dev/null || true
        wait "$krv_xvfb_pid" 2>/dev/null || true
        krv_xvfb_pid=
    fi
}

# Runs one step, its output appended to the log under a line that names it. The callers may run
# under set -e, which would end them here without a word: every step is tested instead.
krv_log_step() {
    local step=$1
    shift
    echo "=== $step" >>"$krv_setup_log"
    "$@" >>"$krv_setup_log" 2>&1
}

# Runs one step as above; when it fails, says which one and where its output is, and stops what
# was started here.
krv_step() {
    krv_log_step "$@" && return
    echo "wine-env.sh: $1 failed; its output is in $krv_setup_log" >&2
    krv_wine_stop
    return 1
}

# Starts Xvfb on a display of its choice and waits until it names that display.
krv_start_xvfb() {
    local display_file display=
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" &
    krv_xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        kill -0 "$krv_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$display_file" ]; then display=$(cat "$display_file"); fi
    rm -f "$display_file"
    if [ -z "$display" ]; then
        echo "Xvfb named no display"
        return 1
    fi
    export DISPLAY=":$display"
}

# The registry values of the prefix, written into one .reg file that one Wine start imports:
# UTF-16 with a byte order mark, as a file that holds Chinese names must be.
krv_registry_file="$krv_build_dir/wine-setup.reg"
krv_write_registry_file() {
    local font="WenQuanYi Micro Hei" face link
    # A font link is a REG_MULTI_SZ value of "file,face" strings: in UTF-16, each ended by a
    # NUL, and one more NUL.
    link=$(printf '%s,%s\0\0' "wqy-microhei.ttc" "$font" | iconv -f UTF-8 -t UTF-16LE |
        od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
    {
        echo 'Windows Registry Editor Version 5.00'
        echo
        # Without a window manager every hide or destroy of a top-level window stalls otherwise.
        echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
        echo '"Managed"="N"'
        echo '"Decorated"="N"'
        echo
        # Wine as Debian builds it does not look in the folder where fonts-wine puts Wine's own
        # fonts; without them the caption buttons show Marlett's letters instead of its symbols.
        echo '[HKEY_CURRENT_USER\Software\Wine\Fonts]'
        echo '"Path"="Z:\\usr\\share\\wine\\fonts"'
        echo
        # Chinese texts need a font that has the glyphs; every face the program asks for maps
        # to it.
        echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]'
        for face in "${krv_font_faces[@]}"; do echo "\"$face\"=\"$font\""; done
        echo
        echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
        for face in "${krv_font_faces[@]}"; do echo "\"$face\"=hex(7):$link"; done
    } | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$1"
}
krv_font_faces=("MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "宋体" "NSimSun" "Microsoft YaHei")

# An empty prefix for the first start.
krv_new_prefix() {
    rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
}

if [ -n "$krv_xvfb_pid" ] && kill -0 "$krv_xvfb_pid" 2>/dev/null; then
    : # DISPLAY still names it
elif [ -z "${DISPLAY:-}" ] || [ "${KRV_OWN_DISPLAY:-0}" = 1 ]; then
    krv_step "start of Xvfb" krv_start_xvfb || return
fi

# The marker of a finished prefix holds the checksum of the setup that made it: a prefix made by
# another setup is made anew.
krv_setup_sum=$(cksum <"${BASH_SOURCE[0]}")
if [ "$(cat "$WINEPREFIX/.krv-ready" 2>/dev/null)" != "$krv_setup_sum" ]; then
    krv_step "creation of an empty prefix" krv_new_prefix || return
    # No Mono or Gecko installer: the first start must not wait on a download dialog.
    krv_boot=(env WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i)
    # The first start of a new prefix now and then fails and then passes: once more from
    # nothing before giving up.
    if ! krv_log_step "first start of the prefix (wineboot -i)" "${krv_boot[@]}"; then
        krv_log_step "stop of the Wine server before the second try" wineserver -k || true
        krv_step "creation of an empty prefix for the second try" krv_new_prefix || return
        krv_step "first start of the prefix, second try (wineboot -i)" "${krv_boot[@]}" || return
    fi
    krv_step "end of the first start (wineserver -w)" wineserver -w || return
    krv_step "registry: writing wine-setup.reg" krv_write_registry_file "$krv_registry_file" ||
        return
    krv_step "registry: one import of wine-setup.reg (wine reg import)" \
        wine reg import "Z:$krv_registry_file" || return
    krv_step "end of the registry changes (wineserver -w)" wineserver -w || return
    echo "$krv_setup_sum" >"$WINEPREFIX/.krv-ready"
fi

krv_step "start of the Wine server (wineserver -p)" wineserver -p || return
krv_step "warm-up (wine cmd /c exit 0)" wine cmd /c exit 0 || return

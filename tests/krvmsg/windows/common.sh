# What the tests of krvmsg.exe under Wine share, sourced with the test's own arguments
# (KRVMSG_EXE WORK_DIR): the executable, a fresh work folder with an empty history folder, and
# how a test fails.
set -eu
krvmsg=$1
work=$2
rm -rf "$work"
mkdir -p "$work/history"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

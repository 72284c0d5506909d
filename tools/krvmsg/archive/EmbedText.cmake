# Writes a C++ source whose function krvmsg::archive::FUNCTION() gives the bytes of a file, so
# that a file the archive writes stays readable in the sources. Run with -DFUNCTION=... -DINPUT=...
# -DOUTPUT=...
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REPEAT "[^,]*," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <string_view>

namespace krvmsg::archive {
namespace {

constexpr char kBytes[] = {
    ${bytes}
};

}  // namespace

std::string_view ${FUNCTION}() { return {kBytes, sizeof kBytes}; }

}  // namespace krvmsg::archive
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

# Writes a C++ source whose function krvmsg::archive::FUNCTION() gives the bytes of a file, so
# that a file the archive writes stays readable in the sources. Run with -DFUNCTION=... -DINPUT=...
# -DOUTPUT=...
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/BytesAsCpp.cmake")
krv_bytes_as_cpp("${INPUT}" bytes)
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

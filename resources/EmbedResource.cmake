# Writes a C++ source that carries a file's bytes as the native build's resource NAME of type
# TYPE. Run with -DNAME=... -DTYPE=... -DINPUT=... -DOUTPUT=...
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/BytesAsCpp.cmake")
krv_bytes_as_cpp("${INPUT}" bytes)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"platform/posix/EmbeddedResource.h\"

namespace platform::posix {
namespace {

constexpr char kBytes[] = {
    ${bytes}
};
constexpr EmbeddedResource kResources[] = {{\"${NAME}\", \"${TYPE}\", kBytes}};

}  // namespace

std::span<const EmbeddedResource> EmbeddedResources() { return kResources; }

}  // namespace platform::posix
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

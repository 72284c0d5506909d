# Writes a C++ source that carries a file's bytes as the native build's resource NAME of type
# TYPE. Run with -DNAME=... -DTYPE=... -DINPUT=... -DOUTPUT=...
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/BytesAsCpp.cmake")
krv_write_bytes_source("${INPUT}" "${OUTPUT}" "#include \"platform/posix/EmbeddedResource.h\""
    platform::posix
    "constexpr EmbeddedResource kResources[] = {{\"${NAME}\", \"${TYPE}\", kBytes}};\n"
    "std::span<const EmbeddedResource> EmbeddedResources() { return kResources; }")

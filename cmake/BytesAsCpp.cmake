# Writes OUTPUT, a C++ source that carries the bytes of the file INPUT as the array kBytes of an
# unnamed namespace inside NAMESPACE, with INNER after the array and OUTER after the unnamed
# namespace; INCLUDE is its include directive. Included by the scripts that carry files in the
# native build.
function(krv_write_bytes_source INPUT OUTPUT INCLUDE NAMESPACE INNER OUTER)
    file(READ "${INPUT}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REPEAT "[^,]*," 16 row)
    string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
    file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
${INCLUDE}

namespace ${NAMESPACE} {
namespace {

constexpr char kBytes[] = {
    ${bytes}
};
${INNER}
}  // namespace

${OUTER}

}  // namespace ${NAMESPACE}
")
    file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
endfunction()

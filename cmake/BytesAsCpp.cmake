# Sets VARIABLE to the bytes of the file INPUT as the items of a C++ char array initialiser,
# sixteen to a line. Included by the scripts that carry files in the native build.
function(krv_bytes_as_cpp INPUT VARIABLE)
    file(READ "${INPUT}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REPEAT "[^,]*," 16 row)
    string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
    set(${VARIABLE} "${bytes}" PARENT_SCOPE)
endfunction()

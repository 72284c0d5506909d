# Runs one libFuzzer target for a bounded time, as a test: cmake -DFUZZER=<executable>
# -DSEEDS=<seed folder> -DDICTIONARY=<file> -DWORK=<scratch folder> -DSECONDS=<n> -P RunFuzzer.cmake
# The fuzzer adds what it finds to its corpus folder, so it works on a fresh copy of the seeds in
# WORK, never on the source tree. Any crash, hang, leak or memory overrun ends the run with a
# non-zero status and leaves the input in WORK/artifacts. The whole log stays in WORK/fuzz.log;
# the test's output shows its figures, or its end when the run failed.
foreach(variable FUZZER SEEDS DICTIONARY WORK SECONDS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RunFuzzer.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
if(NOT seeds)
    message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
file(COPY ${seeds} DESTINATION "${WORK}/corpus")

execute_process(
    COMMAND "${FUZZER}" "${WORK}/corpus"
        -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=4096
        "-dict=${DICTIONARY}" "-artifact_prefix=${WORK}/artifacts/" -print_final_stats=1
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_FILE "${WORK}/fuzz.log"
    ERROR_FILE "${WORK}/fuzz.log"
    RESULT_VARIABLE status)

# The log's lines hold unbalanced brackets, which CMake lists cannot keep: it is read as one text.
file(READ "${WORK}/fuzz.log" log)
if(NOT status EQUAL 0)
    string(LENGTH "${log}" length)
    math(EXPR from "${length} > 6000 ? ${length} - 6000 : 0")
    string(SUBSTRING "${log}" ${from} -1 tail)
    file(GLOB artifacts "${WORK}/artifacts/*")
    message(FATAL_ERROR "${tail}\n${FUZZER} failed (${status}); inputs kept: ${artifacts}")
endif()
string(REGEX MATCHALL "[^\n]*(INITED|DONE|stat::)[^\n]*" figures "${log}")
string(REPLACE ";" "\n" figures "${figures}")
message("${figures}")

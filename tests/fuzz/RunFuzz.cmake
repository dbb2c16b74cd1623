# Builds one target with the "fuzz" preset and runs it: a libFuzzer target for a bounded time, or
# a seeded program for a number of cases (its seed is its own default, or QV_WINDOW_FUZZ_SEED).
# JOBS (default 4) is both the number of parallel build jobs and the number of processes the
# seeded program deals its cases out to.
#
#   cmake -DSOURCE_DIR=<checkout> -DTARGET=<target> -DSECONDS=<n> [-DJOBS=<n>] -P RunFuzz.cmake
#   cmake -DSOURCE_DIR=<checkout> -DTARGET=<target> -DCASES=<n> [-DJOBS=<n>] -P RunFuzz.cmake

set(build_dir "${SOURCE_DIR}/build/fuzz")
if(NOT DEFINED JOBS)
    set(JOBS 4)
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --preset fuzz
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_QUIET
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz build failed")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build "${build_dir}" --target ${TARGET} -j ${JOBS}
    OUTPUT_VARIABLE build_log
    ERROR_VARIABLE build_log
    RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building ${TARGET} failed:\n${build_log}")
endif()

if(DEFINED CASES)
    execute_process(COMMAND "${build_dir}/tests/fuzz/${TARGET}" --cases=${CASES} --jobs=${JOBS} RESULT_VARIABLE fuzzed)
    if(NOT fuzzed EQUAL 0)
        message(FATAL_ERROR "${TARGET} found a failure (exit ${fuzzed})")
    endif()
    return()
endif()

set(corpus "${build_dir}/corpus/${TARGET}")
file(MAKE_DIRECTORY "${corpus}")
execute_process(COMMAND "${build_dir}/tests/fuzz/${TARGET}" -max_total_time=${SECONDS} -seed=1
                        -print_final_stats=1 "-artifact_prefix=${build_dir}/" "${corpus}"
    RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "${TARGET} found a failure (exit ${fuzzed})")
endif()

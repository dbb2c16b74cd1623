# Runs the frame dump and compares its output with the golden file; on a difference, shows it.
#   cmake -DDUMP=<program> -DGOLDEN=<file> -DACTUAL=<file to write> -P CompareWithGolden.cmake
execute_process(COMMAND "${DUMP}" OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${DUMP} failed: ${result}")
endif()

file(READ "${GOLDEN}" golden)
if(NOT output STREQUAL golden)
    file(WRITE "${ACTUAL}" "${output}")
    execute_process(COMMAND diff -u "${GOLDEN}" "${ACTUAL}")
    message(FATAL_ERROR "The frame dump differs from ${GOLDEN}; the fresh dump is ${ACTUAL}")
endif()

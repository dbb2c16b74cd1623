# Fails when an object of the named targets was compiled with a header whose path matches the
# forbidden expression, read from the headers Ninja recorded for every object of the last build;
# also when a target has no object with recorded headers (nothing would have been checked).
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<dir> -DTARGETS=<t>,<t>... -DFORBIDDEN=<regex> -P CheckObjectsIncludeNothingOf.cmake
cmake_minimum_required(VERSION 3.22)
string(MD5 tag "${TARGETS}${FORBIDDEN}")
set(listing "${BUILD_DIR}/recorded_headers_${tag}.txt")
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps
    OUTPUT_FILE "${listing}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ninja -t deps failed: ${errors}")
endif()

# Only the object lines and the header lines that could offend are read.
file(STRINGS "${listing}" lines REGEX "^[^ ].*: #deps|${FORBIDDEN}")
file(REMOVE "${listing}")

string(REPLACE "," ";" targets "${TARGETS}")
set(offenders)
set(current "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*): #deps ([0-9]+)")
        set(current "")
        set(object "${CMAKE_MATCH_1}")
        set(count "${CMAKE_MATCH_2}")
        foreach(t IN LISTS targets)
            if(object MATCHES "CMakeFiles/${t}\\.dir/")
                set(current ${t})
                if(count GREATER 0)
                    set(seen_${t} TRUE)
                endif()
            endif()
        endforeach()
    elseif(NOT current STREQUAL "")
        string(STRIP "${line}" header)
        list(APPEND offenders "${current}: ${object} includes ${header}")
    endif()
endforeach()

foreach(t IN LISTS targets)
    if(NOT seen_${t})
        list(APPEND offenders "${t}: no object with recorded headers (not built with Ninja here?)")
    endif()
endforeach()

if(offenders)
    list(LENGTH offenders n)
    list(SUBLIST offenders 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(FATAL_ERROR "${n} forbidden includes, among them:\n  ${shown}")
endif()
message(STATUS "no object of ${TARGETS} includes a header matching ${FORBIDDEN}")

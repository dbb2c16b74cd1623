# Fails when the binary's dynamic symbol table defines anything but the allowed names. Not counted:
# the symbols the linker defines in every executable, an executable's copies of another library's
# versioned data (name@VERSION), which stay that library's, and in sanitizer builds the sanitizer
# runtime's own.
#   cmake -DBINARY=<file> -DALLOWED=<name>,<name>... -P CheckExportedSymbols.cmake
cmake_minimum_required(VERSION 3.22)
find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --defined-only "${BINARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${BINARY}: ${errors}")
endif()

string(REPLACE "," ";" allowed "${ALLOWED}")
list(APPEND allowed _IO_stdin_used __bss_start _edata _end _init _fini __data_start data_start)

string(REPLACE "\n" ";" lines "${listing}")
set(unexpected)
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
        set(name "${CMAKE_MATCH_1}")
        math(EXPR count "${count} + 1")
        if(NOT name IN_LIST allowed AND NOT name MATCHES "@" AND NOT name MATCHES "^__(a|ub|t|l)san_|^__sanitizer_")
            list(APPEND unexpected "${name}")
        endif()
    endif()
endforeach()

if(unexpected)
    list(LENGTH unexpected n)
    list(SUBLIST unexpected 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(FATAL_ERROR "${BINARY} exports ${n} symbols beyond its entry points, among them:\n  ${shown}")
endif()
message(STATUS "${BINARY}: ${count} exported symbols, all entry points")

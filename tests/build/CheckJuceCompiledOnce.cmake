# Fails unless JUCE's module sources are compiled only inside the three JUCE libraries, each module
# at most once per library, the non-GUI modules only in qv_juce_core, and the GUI library and its
# hosting twin holding the same modules. Every plug-in, library and test links these libraries
# instead; the plug-in format wrappers belong to each plug-in.
#   cmake -DBUILD_FILE=<build.ninja> -P CheckJuceCompiledOnce.cmake
cmake_minimum_required(VERSION 3.22)
file(STRINGS "${BUILD_FILE}" lines REGEX "^build [^:]*/juce/modules/juce_[a-z_]+/juce_[a-z_0-9]+\\.(cpp|c)\\.o:")

set(offenders)
set(core_modules)
set(gui_modules)
set(hosting_modules)
set(count 0)

foreach(line IN LISTS lines)
    if(line MATCHES "/juce_audio_plugin_client/")
        continue()
    endif()
    math(EXPR count "${count} + 1")
    string(REGEX MATCH "^build [^:]*" object "${line}")
    string(REGEX MATCH "/juce/modules/(juce_[a-z_]+)/(juce_[a-z_0-9]+\\.(cpp|c))\\.o" unused "${line}")
    set(source "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")

    if(line MATCHES "/qv_juce_core\\.dir/")
        set(library core)
    elseif(line MATCHES "/qv_juce_gui\\.dir/")
        set(library gui)
    elseif(line MATCHES "/qv_juce_hosting\\.dir/")
        set(library hosting)
    else()
        list(APPEND offenders "outside the JUCE libraries: ${object}")
        continue()
    endif()

    if(source IN_LIST ${library}_modules)
        list(APPEND offenders "twice in qv_juce_${library}: ${source}")
    endif()
    list(APPEND ${library}_modules "${source}")
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "no JUCE module object found in ${BUILD_FILE}")
endif()

foreach(library IN ITEMS gui hosting)
    foreach(source IN LISTS ${library}_modules)
        if(source IN_LIST core_modules)
            list(APPEND offenders "in qv_juce_core and qv_juce_${library}: ${source}")
        endif()
    endforeach()
endforeach()

list(SORT gui_modules)
list(SORT hosting_modules)
if(NOT gui_modules STREQUAL hosting_modules)
    list(APPEND offenders "qv_juce_gui and qv_juce_hosting hold different modules")
endif()

if(offenders)
    string(REPLACE ";" "\n" offenders "${offenders}")
    message(FATAL_ERROR "JUCE modules compiled where they must not be:\n${offenders}")
endif()
message(STATUS "JUCE modules are compiled once per JUCE library (${count} objects)")

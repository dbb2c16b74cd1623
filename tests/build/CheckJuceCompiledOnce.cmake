# Fails when any target but qv_juce compiles one of JUCE's module sources: every plug-in, library
# and test must link the one shared JUCE library instead.
#   cmake -DBUILD_FILE=<build.ninja> -P CheckJuceCompiledOnce.cmake
file(STRINGS "${BUILD_FILE}" lines REGEX "^build [^:]*/juce/modules/juce_[a-z_]+/juce_[a-z_0-9]+\\.cpp\\.o:")
set(offenders)
foreach(line IN LISTS lines)
    if(line MATCHES "/juce_audio_plugin_client/")
        continue() # the format wrappers belong to each plug-in
    endif()
    if(NOT line MATCHES "qv_juce\\.dir/")
        string(REGEX MATCH "^build [^:]*" object "${line}")
        list(APPEND offenders "${object}")
    endif()
endforeach()
list(LENGTH lines count)
if(count EQUAL 0)
    message(FATAL_ERROR "no JUCE module object found in ${BUILD_FILE}")
endif()
if(offenders)
    string(REPLACE ";" "\n" offenders "${offenders}")
    message(FATAL_ERROR "JUCE modules compiled outside qv_juce:\n${offenders}")
endif()
message(STATUS "JUCE modules are compiled once (${count} objects, all in qv_juce)")

# The warnings every target of ours compiles with, tests included (JUCE's own flags come on top).
# A switch over an enum that leaves out one of its values, with no default, fails the build: the
# switches over screen types rely on it to name a new type's missing case.
function(qv_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=switch)
endfunction()

# One static library per source folder. Sources are picked up from the folder itself, so adding
# a class is adding its file pair. A folder library links the non-GUI JUCE library unless it asks
# for the GUI one (JUCE gui) or for none (JUCE none, for folders of plain headers): the measurement
# engine, the segment format, the node links and the hardware frames build without the GUI.
#
# DEPS names every library of ours whose headers the folder includes (tests/build checks it).
#
#   qv_add_folder_library(<target> <folder> [JUCE core|gui|none] [DEPS <targets>...])
function(qv_add_folder_library target folder)
    cmake_parse_arguments(ARG "" "JUCE" "DEPS" ${ARGN})
    if(NOT ARG_JUCE OR ARG_JUCE STREQUAL "core")
        set(juce qv_juce_core)
    elseif(ARG_JUCE STREQUAL "gui")
        set(juce qv_juce_gui)
    elseif(ARG_JUCE STREQUAL "none")
        set(juce)
    else()
        message(FATAL_ERROR "qv_add_folder_library: JUCE must be core, gui or none, not ${ARG_JUCE}")
    endif()

    # the record the layering check reads: target, folder, declared libraries
    string(REPLACE ";" "," deps "${ARG_DEPS}")
    set_property(GLOBAL APPEND PROPERTY QV_FOLDER_LIBRARIES "${target}|${folder}|${deps}")

    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        # a folder of headers only
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${juce})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${juce})
    qv_enable_warnings(${target})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# A GoogleTest executable made of every .cpp in tests/<folder>, registered with CTest.
#
#   qv_add_test_folder(<target> <folder> DEPS <targets>... [PROPERTIES <ctest props>...])
function(qv_add_test_folder target folder)
    cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} qv_test_main)
    qv_enable_warnings(${target})
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${ARG_PROPERTIES})
endfunction()

# What every format build of a plug-in needs beyond juce_add_plugin:
# - JUCE's headers as system headers, and no warnings from the JUCE wrapper sources compiled here
#   (fst's headers carry #warning lines, which no include flag silences);
# - exactly the format's entry points exported, nothing else (the check in tests/host reads them
#   back with nm);
# - VST2 modules named without the "lib" prefix, as hosts list them;
# - the LV2 bundle's guarded descriptor (platform/lv2/Lv2PortGuard.cpp) and its licence and plug-in
#   class, which JUCE's generated description leaves out.
#
#   qv_configure_plugin_formats(<plugin target> LV2_AUDIO_INPUTS <n> LV2_AUDIO_OUTPUTS <n>)
#
# The LV2 numbers count every audio port the wrapper declares, with all buses enabled.
function(qv_configure_plugin_formats plugin)
    cmake_parse_arguments(ARG "" "LV2_AUDIO_INPUTS;LV2_AUDIO_OUTPUTS" "" ${ARGN})

    foreach(kind IN ITEMS VST VST3 LV2 Standalone)
        set(format_target ${plugin}_${kind})
        if(NOT TARGET ${format_target})
            continue()
        endif()
        target_include_directories(${format_target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
        target_compile_options(${format_target} PRIVATE -w)

        string(TOLOWER ${kind} map)
        set(map "${CMAKE_SOURCE_DIR}/cmake/exports/${map}.map")
        target_link_options(${format_target} PRIVATE "LINKER:--version-script=${map}")
        set_property(TARGET ${format_target} APPEND PROPERTY LINK_DEPENDS "${map}")
    endforeach()

    if(TARGET ${plugin}_VST)
        set_target_properties(${plugin}_VST PROPERTIES PREFIX "")
    endif()

    if(TARGET ${plugin}_LV2)
        _qv_add_lv2_port_guard(${plugin} ${ARG_LV2_AUDIO_INPUTS} ${ARG_LV2_AUDIO_OUTPUTS})

        # JUCE writes the bundle's description after the link; ours is amended right after it.
        add_custom_command(TARGET ${plugin}_LV2 POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DDSP_TTL=$<TARGET_FILE_DIR:${plugin}_LV2>/dsp.ttl
                    -DLICENCE_URI=${QV_LICENCE_URI}
                    -P "${CMAKE_SOURCE_DIR}/cmake/QvAmendLv2Description.cmake"
            VERBATIM)
    endif()
endfunction()

# The LV2 build exports our guarded descriptor in place of the wrapper's own.
function(_qv_add_lv2_port_guard plugin inputs outputs)
    set(guard ${plugin}_lv2_port_guard)
    add_library(${guard} OBJECT "${CMAKE_SOURCE_DIR}/platform/lv2/Lv2PortGuard.cpp")
    target_compile_definitions(${guard} PRIVATE
        QV_LV2_AUDIO_INPUTS=${inputs}
        QV_LV2_AUDIO_OUTPUTS=${outputs}
        QV_LV2_INNER_DESCRIPTOR=qv_wrapped_lv2_descriptor)
    target_include_directories(${guard} SYSTEM PRIVATE
        "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lv2")
    set_target_properties(${guard} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden)
    target_compile_options(${guard} PRIVATE -Wall -Wextra)
    target_compile_definitions(${plugin}_LV2 PRIVATE lv2_descriptor=qv_wrapped_lv2_descriptor)
    target_sources(${plugin}_LV2 PRIVATE $<TARGET_OBJECTS:${guard}>)
endfunction()

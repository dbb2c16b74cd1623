# The warnings every target of ours compiles with, tests included (JUCE's own flags come on top).
function(qv_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One static library per source folder. Sources are picked up from the folder itself, so adding
# a class is adding its file pair.
#
#   qv_add_folder_library(<target> <folder> [DEPS <targets>...])
function(qv_add_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        # a folder of headers only (or not yet filled)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS} qv_juce)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} qv_juce)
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

# The LV2 build of a plug-in exports our guarded descriptor in place of the wrapper's own (see
# platform/lv2/Lv2PortGuard.cpp). The numbers count every audio port the wrapper declares, with
# all buses enabled.
#
#   qv_add_lv2_port_guard(<plugin target> <audio inputs> <audio outputs>)
function(qv_add_lv2_port_guard plugin inputs outputs)
    if(NOT TARGET ${plugin}_LV2)
        return()
    endif()
    set(guard ${plugin}_lv2_port_guard)
    add_library(${guard} OBJECT "${CMAKE_SOURCE_DIR}/platform/lv2/Lv2PortGuard.cpp")
    target_compile_definitions(${guard} PRIVATE
        QV_LV2_AUDIO_INPUTS=${inputs}
        QV_LV2_AUDIO_OUTPUTS=${outputs}
        QV_LV2_INNER_DESCRIPTOR=qv_wrapped_lv2_descriptor)
    target_include_directories(${guard} PRIVATE
        "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK/lv2")
    set_target_properties(${guard} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden)
    target_compile_definitions(${plugin}_LV2 PRIVATE lv2_descriptor=qv_wrapped_lv2_descriptor)
    target_sources(${plugin}_LV2 PRIVATE $<TARGET_OBJECTS:${guard}>)
endfunction()

# VST2 modules are found by file name; hosts list them without the "lib" prefix.
function(qv_name_vst2_module plugin)
    if(TARGET ${plugin}_VST)
        set_target_properties(${plugin}_VST PROPERTIES PREFIX "")
    endif()
endfunction()

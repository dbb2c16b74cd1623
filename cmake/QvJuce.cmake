# JUCE's modules are compiled into three static libraries, each module once per library:
#
#   qv_juce_core     juce_core, juce_events, juce_data_structures, juce_audio_basics, juce_dsp and
#                    juce_audio_formats (which juce_dsp requires). No GUI and no plug-in code: the
#                    measurement engine and the node link link only this.
#   qv_juce_gui      every other module we use, without plug-in hosting. The plug-ins and the
#                    libraries that use the GUI or the processor classes link it.
#   qv_juce_hosting  the same modules as qv_juce_gui, built with VST3 and LV2 hosting. Only the host
#                    test links it: a plug-in that carried the hosting code would export the LV2
#                    host libraries and could bind to a host's own copies.
#
# No other target may compile a JUCE module (tests/build/CheckJuceCompiledOnce.cmake checks it);
# the plug-in format wrappers belong to each plug-in. JUCE's headers reach every consumer as system
# headers, and JUCE's own sources are compiled without warnings: neither is our code.

set(QV_JUCE_CORE_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
set(QV_JUCE_GUI_MODULES juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_processors
    juce_audio_utils)

# The module's own sources and usage requirements, without those of the modules it depends on:
# they come from the JUCE library the new one links.
function(_qv_add_juce_module target module)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    target_sources(${target} PRIVATE ${sources})

    target_include_directories(${target} SYSTEM PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_OPTIONS>)

    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    get_target_property(links ${module} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^juce::" "" bare "${link}")
        if(NOT bare IN_LIST all_modules)
            target_link_libraries(${target} PUBLIC ${link})
            if(TARGET ${link})
                target_include_directories(${target} SYSTEM PUBLIC
                    $<TARGET_PROPERTY:${link},INTERFACE_INCLUDE_DIRECTORIES>)
            endif()
        endif()
    endforeach()
endfunction()

#   qv_add_juce_library(<target> MODULES <module>... [DEPS <targets>...] [DEFINITIONS <defs>...])
function(qv_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;DEPS;DEFINITIONS" ${ARGN})
    add_library(${target} STATIC)
    foreach(module IN LISTS ARG_MODULES)
        _qv_add_juce_module(${target} ${module})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${target} PUBLIC ${ARG_DEFINITIONS})
    target_compile_options(${target} PRIVATE -w)

    # Everything lands in shared objects (plug-ins), so the archive must be position independent.
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

qv_add_juce_library(qv_juce_core
    MODULES ${QV_JUCE_CORE_MODULES}
    DEFINITIONS
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_USE_XRANDR=1
        # the standalone hub offers JACK (and PipeWire's JACK) beside ALSA
        JUCE_JACK=1
        JUCE_ALSA=1)

# Our own code keeps JUCE's recommended warnings; JUCE's sources do not get them (see -w above).
target_link_libraries(qv_juce_core
    PUBLIC juce::juce_recommended_config_flags
    INTERFACE juce::juce_recommended_warning_flags)

# Debian's JUCE draws images with the system's libpng and libjpeg.
qv_add_juce_library(qv_juce_gui
    MODULES ${QV_JUCE_GUI_MODULES}
    DEPS qv_juce_core juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    DEFINITIONS JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_LV2=0 JUCE_PLUGINHOST_VST=0)
# The name under which the standalone hub, the one user of JUCE's audio devices, shows up in JACK.
target_compile_definitions(qv_juce_gui PRIVATE "JUCE_JACK_CLIENT_NAME=\"QV Dialrack\"")

qv_add_juce_library(qv_juce_hosting
    MODULES ${QV_JUCE_GUI_MODULES}
    DEPS qv_juce_core juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST=0)
# built only for the targets that link it (the host tests), never for a plain build of the rest
set_target_properties(qv_juce_hosting PROPERTIES EXCLUDE_FROM_ALL ON)

# JUCE 7.0.5's GIF reader starts each data block by copying the two bytes before its buffer (an
# index of -2); the X11 dragging-hand cursor is such a GIF. The read is JUCE's and harmless, but the
# undefined-behaviour sanitizer stops on it: JUCE's graphics sources go without the bounds check.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)

# Meters must see NaN and infinity: fast-math is never allowed anywhere in the tree.
foreach(flag IN ITEMS CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_C_FLAGS_RELEASE)
    if("${${flag}}" MATCHES "fast-math|-Ofast")
        message(FATAL_ERROR "${flag} contains fast-math or -Ofast, which the meters cannot work with")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/QvVst3Wrapper.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QvLv2Wrapper.cmake)

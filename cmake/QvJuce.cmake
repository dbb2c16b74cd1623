# JUCE's modules are compiled once, into qv_juce, and every library, plug-in and test links it.
# Plug-in targets must not link the juce:: module targets themselves, or the modules would be
# compiled a second time inside each plug-in's shared code.

add_library(qv_juce STATIC)

target_link_libraries(qv_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(qv_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # the host test loads our own VST3 and LV2 builds through JUCE's hosting
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_VST=0
        JUCE_USE_XRANDR=1
    INTERFACE
        $<TARGET_PROPERTY:qv_juce,COMPILE_DEFINITIONS>)

target_include_directories(qv_juce
    INTERFACE
        $<TARGET_PROPERTY:qv_juce,INCLUDE_DIRECTORIES>)

# Everything lands in shared objects (plug-ins), so the archive must be position independent.
set_target_properties(qv_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Meters must see NaN and infinity: fast-math is never allowed anywhere in the tree.
foreach(flag IN ITEMS CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_C_FLAGS_RELEASE)
    if("${${flag}}" MATCHES "fast-math|-Ofast")
        message(FATAL_ERROR "${flag} contains fast-math or -Ofast, which the meters cannot work with")
    endif()
endforeach()

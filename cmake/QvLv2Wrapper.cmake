# JUCE 7.0.5's LV2 wrapper copies and decodes a restored state's whole text before the plug-in sees
# it: a damaged or planted session of tens of megabytes kept the host busy for seconds before the
# plug-in refused it by its size. The LV2 builds therefore compile a copy of the wrapper that
# refuses, by its size alone, a text longer than any state the plug-in accepts could encode;
# nothing else in the wrapper changes.
#
# The copy is made at configure time from the installed JUCE, like the VST3 wrapper's (see
# QvVst3Wrapper.cmake, whose helpers patch and write it). If the lines are not found, configuring
# stops.

set(_qv_lv2_module_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_qv_lv2_patched_dir "${CMAKE_BINARY_DIR}/juce_patched/juce_audio_plugin_client")

file(READ "${_qv_lv2_module_dir}/LV2/juce_LV2_Client.cpp" _qv_lv2_client)

set(_qv_lv2_unchecked [=[
        if (type != mLV2_ATOM__String)
            return LV2_STATE_ERR_BAD_TYPE;

        String text (static_cast<const char*> (data), (size_t) size);
]=])

set(_qv_lv2_checked [=[
        if (type != mLV2_ATOM__String)
            return LV2_STATE_ERR_BAD_TYPE;

        // JUCE's text holds four characters for every three bytes, after a short size prefix: a
        // longer text is refused by its size, before it is copied or decoded.
        if (size > QvStateStream::maxStateBytes / 3 * 4 + 64)
            return LV2_STATE_ERR_UNKNOWN;

        String text (static_cast<const char*> (data), (size_t) size);
]=])

_qv_replace_checked(_qv_lv2_client "${_qv_lv2_unchecked}" "${_qv_lv2_checked}" "the LV2 state size check")
string(REPLACE "#include \"JuceLV2Defines.h\"" "#include \"JuceLV2Defines.h\"\n#include \"framework/core/QvStateStream.h\""
               _qv_lv2_client "${_qv_lv2_client}")

_qv_write_if_changed("${_qv_lv2_patched_dir}/LV2/juce_LV2_Client.cpp" "${_qv_lv2_client}")
_qv_write_if_changed("${_qv_lv2_patched_dir}/juce_audio_plugin_client_LV2.cpp"
                     "#include \"LV2/juce_LV2_Client.cpp\"\n")

set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES
             "${_qv_lv2_patched_dir}/juce_audio_plugin_client_LV2.cpp")

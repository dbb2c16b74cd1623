# JUCE 7.0.5's VST3 wrapper trusts the size in the private-data trailer it appends to every state:
# a damaged session whose trailer claims more bytes than the state holds makes it read before the
# block and take the host down. The VST3 builds therefore compile a copy of the wrapper that checks
# the trailer first and refuses such a state whole; nothing else in the wrapper changes.
#
# The copy is made at configure time from the installed JUCE. If the checked lines are not found
# (another JUCE version), configuring stops instead of shipping an unchecked wrapper.

set(_qv_vst3_module_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_qv_vst3_patched_dir "${CMAKE_BINARY_DIR}/juce_patched/juce_audio_plugin_client")

file(READ "${_qv_vst3_module_dir}/VST3/juce_VST3_Wrapper.cpp" _qv_wrapper)

set(_qv_unchecked [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])

set(_qv_checked [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // A trailer that claims more than the block holds comes from a damaged state:
                // refuse the whole state instead of reading before the block.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])

# Replaces the unchecked lines by the checked ones in the text held by text_var; stops configuring,
# naming the check, when this JUCE's text does not hold them.
function(_qv_replace_checked text_var unchecked checked check_name)
    string(FIND "${${text_var}}" "${unchecked}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "A plug-in wrapper of this JUCE version differs from 7.0.5's: ${check_name} "
                            "in cmake/ must be redone for it.")
    endif()
    string(REPLACE "${unchecked}" "${checked}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

_qv_replace_checked(_qv_wrapper "${_qv_unchecked}" "${_qv_checked}" "the VST3 state trailer check")
# the copy lives elsewhere, so the wrapper's relative includes become module includes
string(REPLACE "#include \"../utility/" "#include <juce_audio_plugin_client/utility/" _qv_wrapper "${_qv_wrapper}")
string(REGEX REPLACE "(#include <juce_audio_plugin_client/utility/[A-Za-z_]+\\.h)\"" "\\1>" _qv_wrapper "${_qv_wrapper}")

# Written only when the text changes, so rebuilds and ccache stay warm.
function(_qv_write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

_qv_write_if_changed("${_qv_vst3_patched_dir}/VST3/juce_VST3_Wrapper.cpp" "${_qv_wrapper}")
_qv_write_if_changed("${_qv_vst3_patched_dir}/juce_audio_plugin_client_VST3.cpp"
                     "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")

set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
             "${_qv_vst3_patched_dir}/juce_audio_plugin_client_VST3.cpp")

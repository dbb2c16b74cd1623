# Adds what JUCE's generated LV2 description leaves out: the plug-in class (an analyser: it measures
# and passes audio unchanged) and the licence. Run after JUCE has written dsp.ttl.
#   cmake -DDSP_TTL=<bundle>/dsp.ttl -DLICENCE_URI=<uri> -P QvAmendLv2Description.cmake
cmake_minimum_required(VERSION 3.22)
file(READ "${DSP_TTL}" ttl)
if(ttl MATCHES "lv2:AnalyserPlugin")
    return()
endif()

set(plain "\ta lv2:Plugin ;\n")
string(FIND "${ttl}" "${plain}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${DSP_TTL}: no plug-in class line to amend")
endif()

string(REPLACE "${plain}" "\ta lv2:Plugin, lv2:AnalyserPlugin ;\n\tdoap:license <${LICENCE_URI}> ;\n" ttl "${ttl}")
file(WRITE "${DSP_TTL}" "${ttl}")

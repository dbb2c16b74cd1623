#!/bin/sh
# lv2info must read the bundle, find the plug-in and print nothing on its error stream, and list it
# as an analyser. lv2info names a plug-in's class only with the LV2 core vocabulary on LV2_PATH
# (any other class reads "Plugin"): specs is a folder holding that bundle.
lv2info="$1" path="$2" uri="$3" specs="$4"
errors=$(LV2_PATH="$path:$specs" "$lv2info" "$uri" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$errors" ]; then
    echo "lv2info failed ($status) for $uri in $path: $errors"
    exit 1
fi
info=$(LV2_PATH="$path:$specs" "$lv2info" "$uri")
echo "$info" | grep -q "AudioPort" || { echo "no audio ports listed for $uri"; exit 1; }
class=$(echo "$info" | sed -n 's/^[[:space:]]*Class:[[:space:]]*//p' | head -n 1)
[ "$class" = "Analyser Plugin" ] || { echo "$uri is listed as \"$class\", not as an analyser"; exit 1; }

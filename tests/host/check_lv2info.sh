#!/bin/sh
# lv2info must read the bundle, find the plug-in and print nothing on its error stream.
lv2info="$1" path="$2" uri="$3"
errors=$(LV2_PATH="$path" "$lv2info" "$uri" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$errors" ]; then
    echo "lv2info failed ($status) for $uri in $path: $errors"
    exit 1
fi
LV2_PATH="$path" "$lv2info" "$uri" | grep -q "AudioPort" || { echo "no audio ports listed for $uri"; exit 1; }

#!/bin/sh
# A DAW's headless session holding both plug-ins in every format saves and reopens with their
# state: the hubs' ENGAGE, switched off before saving, comes back off.
#   check_session.sh <ardour lua tool> <ardour library folder> <hub artefacts> <node artefacts>
set -eu
lua="$1" ardour_lib="$2" hub="$3" node="$4"
here="$(cd "$(dirname "$0")" && pwd)"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.vst" "$home/.vst3" "$home/.lv2" "$home/.config/ardour7"
cp "$hub/VST/QV Dialrack.so" "$node/VST/QV Dialrack Node.so" "$home/.vst/"
cp -R "$hub/VST3/QV Dialrack.vst3" "$node/VST3/QV Dialrack Node.vst3" "$home/.vst3/"
cp -R "$hub/LV2/QV Dialrack.lv2" "$node/LV2/QV Dialrack Node.lv2" "$home/.lv2/"
# The scan cache keeps whole seconds: a plug-in dated within the second of its scan would count as
# changed since, and Ardour would skip it.
find "$home/.vst" "$home/.vst3" "$home/.lv2" -exec touch -d "1 minute ago" {} +

cat > "$home/.config/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="use-lxvst" value="1"/>
    <Option name="plugin-path-lxvst" value="$home/.vst"/>
    <Option name="plugin-path-vst3" value="$home/.vst3"/>
  </Config>
</Ardour>
CONFIG

# The session tool reads VST plug-ins from the scan cache, as Ardour does after a scan.
HOME="$home" LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -f -q "$home/.vst3/"*.vst3
HOME="$home" LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -f -q "$home/.vst/"*.so

output="$(cd "$home" && HOME="$home" QV_SESSION_DIR="$home/session" "$lua" "$here/session.lua" 2>&1)" || {
    echo "$output"
    exit 1
}
echo "$output" | grep -v "^\[WARNING\]"

status=0
for expected in "LV2: QV Dialrack" "LV2: QV Dialrack Node" "VST3: QV Dialrack ENGAGE=0.0" \
                "VST3: QV Dialrack Node" "VST2: QV Dialrack ENGAGE=0.0" "VST2: QV Dialrack Node" "reopened"; do
    echo "$output" | grep -q "^$expected" || { echo "missing: $expected"; status=1; }
done
exit $status

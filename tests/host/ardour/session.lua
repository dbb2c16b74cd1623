-- Run by check_session.sh in Ardour's headless Lua session tool. Builds a session with the hub and
-- the node in each plug-in format, switches each hub's ENGAGE off (LV2 hosts see no control port
-- for it: JUCE publishes LV2 parameters as patch properties), plays two seconds of audio, saves,
-- closes, reopens, and prints each plug-in with its first parameter.

ARDOUR.config():set_hide_dummy_backend(false)
AudioEngine:set_backend("None (Dummy)", "", "")

local dir = os.getenv("QV_SESSION_DIR")
local formats = {
    { "LV2", ARDOUR.PluginType.LV2, "http://quorvane.com/plugins/qv-dialrack", "http://quorvane.com/plugins/qv-dialrack-node" },
    { "VST3", ARDOUR.PluginType.VST3, "QV Dialrack", "QV Dialrack Node" },
    { "VST2", ARDOUR.PluginType.LXVST, "QV Dialrack", "QV Dialrack Node" },
}

local function say(...)
    print(...)
    io.stdout:flush()
end

assert(create_session(dir, "qv", 48000), "no session")

for _, f in ipairs(formats) do
    local track = Session:new_audio_track(2, 2, nil, 1, f[1], ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front()
    local hub = ARDOUR.LuaAPI.new_plugin(Session, f[3], f[2], "")
    local node = ARDOUR.LuaAPI.new_plugin(Session, f[4], f[2], "")
    assert(not hub:isnil(), f[1] .. ": no hub")
    assert(not node:isnil(), f[1] .. ": no node")
    track:add_processor_by_index(hub, 0, nil, true)
    track:add_processor_by_index(node, 1, nil, true)

    if f[2] ~= ARDOUR.PluginType.LV2 then
        assert(ARDOUR.LuaAPI.set_processor_param(hub, 0, 0), f[1] .. ": ENGAGE not set")
    end
end

Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local start = os.time()
while os.time() - start < 2 do end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
say("played to sample " .. tostring(Session:transport_sample()))

Session:save_state("", false, false, false, false, false)
close_session()

assert(load_session(dir, "qv"), "session does not reopen")

for route in Session:get_routes():iter() do
    if not route:to_track():isnil() then
        local i = 0
        while true do
            local proc = route:nth_plugin(i)
            if proc:isnil() then
                break
            end
            local plugin = proc:to_insert():plugin(0)
            local line = route:name() .. ": " .. plugin:name()
            if plugin:parameter_count() > 0 then
                line = line .. " " .. plugin:parameter_label(0) .. "=" .. tostring(ARDOUR.LuaAPI.get_processor_param(proc, 0, true))
            end
            say(line)
            i = i + 1
        end
    end
end

close_session()
say("reopened")

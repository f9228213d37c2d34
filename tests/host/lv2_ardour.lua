-- The LV2 in a headless DAW session (ardour7-lua): on a stereo track after
-- the DAW's own sine generator, all nine values are set through the DAW's
-- controls for the plug-in's LV2 parameters and read back; the session is
-- saved, closed and opened again, the track is bounced twice, dry (up to the
-- generator) and wet (through the plug-in), and the reopened session is saved
-- as a snapshot, for lv2_ardour.sh to check the plug-in's restored state and
-- the bounce. Run by lv2_ardour.sh.
--
-- usage: ardour7-lua lv2_ardour.lua   (SESSION_DIR, OUT_DIR and PHASE=create|check in the environment)

dofile (os.getenv ("DAW_HELPERS"))

local dir = os.getenv ("SESSION_DIR")
local out = os.getenv ("OUT_DIR")
local phase = os.getenv ("PHASE")
local name = "lv2"
local uri = "https://dorvan-dsp.example/plugins/marivolute"

-- The values the session is given, in the parameters' own units: none of
-- them the default but the depth (see the bounce below). The engine comes first: choosing an engine brings back
-- the values it last had, as on the faceplate.
local wanted = {
	{ "engineColor", 2.0 }, { "rate", 2.5 }, { "depth", 0.0 }, { "offset", 45.0 }, { "width", 1.5 },
	{ "color", 0.3 }, { "hq", 1.0 }, { "mix", 0.7 }, { "outputTrim", -3.0 },
}

-- The DAW makes a control for each LV2 parameter the plug-in declares
-- writable, keyed by the parameter's URID in the DAW's own map and named
-- "property-<plug-in URI>:<parameter id>": look them up by their ids.
local property_automation = 8 -- ARDOUR::PluginPropertyAutomation
local function controls (proc)
	local found = {}
	local auto = proc:to_automatable ()
	for id = 1, 4000 do
		local c = auto:automation_control (Evoral.Parameter (property_automation, 0, id), false)
		if not c:isnil () then
			local id = c:name ():match (":([%w_]+)$")
			if id ~= nil then found[id] = c end
		end
	end
	return found
end

local failures = 0
local function check (when, proc)
	local cs = controls (proc)
	for _, w in ipairs (wanted) do
		local c = cs[w[1]]
		if c == nil then
			failures = failures + 1
			print (string.format ("%s: no control for %s", when, w[1]))
		elseif math.abs (c:get_value () - w[2]) > 1e-3 * math.max (1, math.abs (w[2])) then
			failures = failures + 1
			print (string.format ("%s: %s reads %.4f, was given %.4f", when, w[1], c:get_value (), w[2]))
		end
	end
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if phase == "create" then
	local s = create_session (dir, name, 48000)
	assert (s, "no session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	local sine = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
	assert (not sine:isnil (), "no sine generator")
	track:add_processor_by_index (sine, 0, nil, true)
	ARDOUR.LuaAPI.set_processor_param (sine, 0, 440)
	ARDOUR.LuaAPI.set_processor_param (sine, 1, -6)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
	assert (not proc:isnil (), "the LV2 did not load")
	track:add_processor_by_index (proc, 1, nil, true)
	settle (500)
	local cs = controls (proc)
	local n = 0
	for _ in pairs (cs) do n = n + 1 end
	print (string.format ("the DAW shows %d LV2 parameters", n))
	for _, w in ipairs (wanted) do
		assert (cs[w[1]] ~= nil, "no control for " .. w[1])
		cs[w[1]]:set_value (w[2], PBD.GroupControlDisposition.NoGroup)
		settle (100)
	end
	settle (1000)
	check ("before saving", proc)
	save_and_close ()
elseif phase == "check" then
	reopen (dir, name)
	local track = nil
	for r in Session:get_routes ():iter () do
		if ours (r) ~= nil then track = r:to_track () end
	end
	assert (track ~= nil, "the reopened session has no instance")
	local proc = ours (track)
	-- The DAW's controls for LV2 parameters hold what the DAW itself last
	-- sent; after reopening they read 0 whatever the plug-in restored. The
	-- plug-in's own state, saved again below, is what lv2_ardour.sh checks.

	-- The plug-in's own state as the reopened session holds it.
	Session:save_state ("reopened", false, false, false, false, false)

	-- The bounce. The DAW has run the plug-in in real time since the session
	-- opened, so the bounce starts wherever its modulation happens to be: the
	-- third engine without depth has none, once HQ (whose cores drift) is
	-- off again. Two seconds of the generator bounced dry become the track's
	-- region; without the generator, the track bounces it through the plug-in.
	controls (proc)["hq"]:set_value (0, PBD.GroupControlDisposition.NoGroup)
	settle (1000)
	local sine = track:nth_plugin (0)
	local len = 2 * Session:nominal_sample_rate ()
	print (string.format ("block %d", Session:get_block_size ()))
	local dry = track:bounce_range (0, len, ARDOUR.InterThreadInfo (), sine, true, "dry", false)
	assert (not dry:isnil (), "the dry bounce failed")
	-- A region's default fades would shape the input the VST3 does not get.
	dry:to_audioregion ():set_fade_in_active (false)
	dry:to_audioregion ():set_fade_out_active (false)
	track:playlist ():add_region (dry, dry:position (), 1, false, 0, 0, false)
	track:remove_processor (sine, nil, true)
	settle (500)
	local wet = track:bounce_range (0, len, ARDOUR.InterThreadInfo (), proc, true, "wet", false)
	for _, r in ipairs ({ { dry, "dry" }, { wet, "wet" } }) do
		assert (not r[1]:isnil (), "the " .. r[2] .. " bounce failed")
		local file = io.open (out .. "/" .. r[2] .. ".txt", "w")
		for i = 0, r[1]:to_audioregion ():n_channels () - 1 do
			file:write (r[1]:source (i):to_filesource ():path (), "\n")
		end
		file:close ()
	end
	close_session ()
else
	error ("PHASE must be create or check")
end

print (string.format ("%s: %d values differ", phase, failures))
if failures > 0 then os.exit (1) end

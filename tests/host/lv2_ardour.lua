-- The LV2 in a headless DAW session (ardour7-lua). Each phase prints the
-- DAW's generic controls for the plug-in's nine control ports ("<when>
-- <symbol>=<value>") and saves a snapshot of the session, whose plug-in
-- state lv2_ardour.sh reads to know what plays. Run by lv2_ardour.sh.
--
--   create: a stereo track after the DAW's sine generator; the controls of a
--           fresh instance (snapshot "fresh") and their descriptors; a factory
--           preset loaded (snapshot "preset"); all nine set (the session).
--   check:  the session reopened (snapshot "reopened"), then bounced dry and
--           wet with HQ off (its cores drift) for the comparison with the VST3.
--   earlier: a session the previous bundle saved, reopened (snapshot
--           "reopened"), bounced likewise.
--
-- usage: ardour7-lua lv2_ardour.lua   (SESSION_DIR, SESSION_NAME, OUT_DIR, PHASE in the environment)

dofile (os.getenv ("DAW_HELPERS"))

local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local out = os.getenv ("OUT_DIR")
local phase = os.getenv ("PHASE")
local uri = "https://dorvan-dsp.example/plugins/marivolute"

-- The control ports in index order, from the first (index 4).
local symbols = { "rate", "depth", "offset", "width", "color", "engine_color", "hq", "mix", "output_trim" }
local firstPort = 4

-- The values the session is given, in the controls' own units: none of them
-- the default but the depth (see the bounce below).
local wanted = { engine_color = 2, rate = 2.5, depth = 0, offset = 45, width = 150, color = 30, hq = 1, mix = 70, output_trim = -3 }

local function control (proc, symbol)
	for i, s in ipairs (symbols) do
		if s == symbol then
			local c = proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, firstPort + i - 1), false)
			assert (not c:isnil (), "no control for " .. symbol)
			return c
		end
	end
	error ("no port " .. symbol)
end

local function print_controls (when, proc)
	for _, s in ipairs (symbols) do
		print (string.format ("%s %s=%.6f", when, s, control (proc, s):get_value ()))
	end
end

-- How the DAW draws each control: range, lane (logarithmic), switch, list.
local function print_descriptors (proc)
	for i, s in ipairs (symbols) do
		local _, _, pd = ARDOUR.LuaAPI.plugin_automation (proc, i - 1)
		print (string.format ("desc %s label=%s lower=%g upper=%g logarithmic=%s toggled=%s enumeration=%s integer=%s",
			s, pd.label, pd.lower, pd.upper, tostring (pd.logarithmic), tostring (pd.toggled), tostring (pd.enumeration), tostring (pd.integer_step)))
	end
end

local function snapshot (label)
	Session:save_state (label, false, false, false, false, false)
end

-- The bounce. The DAW has run the plug-in in real time since the session
-- opened, so the bounce starts wherever its modulation happens to be: with
-- no depth there is none, once HQ is off. Two seconds of the generator
-- bounced dry become the track's region; without the generator, the track
-- bounces it through the plug-in.
local function bounce (track, proc)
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
end

local function our_track ()
	for r in Session:get_routes ():iter () do
		if ours (r) ~= nil then return r:to_track () end
	end
	error ("the session has no instance")
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if phase == "create" then
	assert (create_session (dir, name, 48000), "no session")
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
	print_controls ("fresh", proc)
	print_descriptors (proc)
	snapshot ("fresh")

	local plugin = proc:to_insert ():plugin (0)
	for p in plugin:get_info ():get_presets (false):iter () do print ("preset-name " .. p.label) end
	local preset = plugin:preset_by_label ("Modern (Blue)")
	assert (preset and preset.valid, "no preset Modern (Blue)")
	plugin:load_preset (preset)
	settle (1000)
	print_controls ("preset", proc)
	snapshot ("preset")

	-- The engine first: the engine the host sets leaves the other values as
	-- the host has them.
	for _, s in ipairs ({ "engine_color", "rate", "depth", "offset", "width", "color", "hq", "mix", "output_trim" }) do
		control (proc, s):set_value (wanted[s], PBD.GroupControlDisposition.NoGroup)
		settle (100)
	end
	settle (1000)
	print_controls ("set", proc)
	save_and_close ()
elseif phase == "check" or phase == "earlier" then
	reopen (dir, name)
	local track = our_track ()
	local proc = ours (track)
	print_controls ("reopened", proc)
	snapshot ("reopened")
	if phase == "check" then
		control (proc, "hq"):set_value (0, PBD.GroupControlDisposition.NoGroup)
		settle (1000)
	end
	bounce (track, proc)
	close_session ()
else
	error ("PHASE must be create, check or earlier")
end

-- A session exported by the DAW (ardour7-lua), through the VST3 or the LV2:
-- a stereo track plays a region (noise, then a tone, bounced once from the
-- DAW's generators) through the plug-in, with Rate, Engine Color and HQ
-- automated. Run by timeline_ardour.sh.
--
--   create: the session (120 BPM, 4/4), saved.
--   export: the session reopened; exported (EXPORTS, in this order) from
--           bar 1 (0 to 8 s) as bar1a and bar1b, and from bar 3 (4 to 8 s) as
--           bar3: 32-bit float WAV files <EXPORT_PREFIX><label> in OUT_DIR; the
--           session is left unsaved (the DAW may crash on its way out of a
--           headless export, also without any plug-in: the files are written).
--
-- RATE_MOVES=before-bar-3 moves the rate between 1 and 1.5 s instead of
-- after bar 3: the LFO turns off the timeline's phase while the rate moves,
-- and glides back onto it (within 2.1 s at 2.7 Hz) once the rate stands, so
-- the export from bar 3 meets the one from bar 1 again.
-- BAR3_SLOT=red-hq plays Red HQ (its tape transport) at bar 3 instead of
-- Blue HQ; BAR3_SLOT=red-nq plays Red NQ (its bucket clock) there, HQ
-- switched on only at 6.5 s. BLOCK sets the DAW's block size (512 when unset). RATE_LANE=stepped
-- steps the rate at 5 s instead of ramping it from 5 to 5.5 s.
--
-- usage: ardour7-lua timeline_ardour.lua
--        (SESSION_DIR, PHASE, FORMAT = vst3|lv2, OUT_DIR, EXPORT_PREFIX in the environment)

dofile (os.getenv ("DAW_HELPERS"))

local dir = os.getenv ("SESSION_DIR")
local phase = os.getenv ("PHASE")
local format = os.getenv ("FORMAT")
local out = os.getenv ("OUT_DIR")
local prefix = os.getenv ("EXPORT_PREFIX") or ""
local name = "timeline"
local uri = "https://dorvan-dsp.example/plugins/marivolute"
-- The user's export preset timeline_ardour.sh writes: 32-bit float WAV, no dither.
local preset = "4f8d2f6e-6a3b-4c51-9a57-7e3c1f0b2d11"
local rate = 48000

local function control_of (proc, label)
	local plug = proc:to_insert ():plugin (0)
	for j = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_control (j) and plug:parameter_is_input (j) and plug:parameter_label (j) == label then
			local c = proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, j), false)
			assert (not c:isnil (), "no control " .. label)
			return c
		end
	end
	error ("no parameter " .. label)
end

-- A lane of automation: points at seconds with values in the control's own
-- (DAW's) units, played back.
local function automate (proc, label, points)
	local c = control_of (proc, label)
	local list = c:alist ()
	for _, p in ipairs (points) do
		list:add (Temporal.timepos_t (math.floor (p[1] * rate)), p[2], false, true)
	end
	c:set_automation_state (ARDOUR.AutoState.Play)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
-- Bar 3 (4 s) starts on a block of 512 samples. What the DAW hands the
-- plug-in, as measured at blocks of 1024 (bar 3 mid-block): to the LV2 it
-- cuts its cycle at every point of a lane, so a step lands on its sample in
-- both exports, and reads a ramp once per cut, so a ramp reaches the two
-- exports with other values at other samples (the DAW's doing: with the
-- rate stepped the LV2 exports meet at 1024 too); to the VST3 it hands whole
-- blocks, each lane's points inside at their offsets, with its value at the
-- block's first sample and just past its last (a ramp's line through the
-- block): the plug-in plays a step from its sample and a ramp on the
-- timeline's grid, so the VST3 exports meet at 1024 with the rate ramped.
local block = tonumber (os.getenv ("BLOCK") or "512")
assert (backend:set_buffer_size (block) == 0, "no block size of " .. block)

if phase == "create" then
	assert (create_session (dir, name, rate), "no session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	-- The input: noise and a tone from the DAW's generators, bounced dry into
	-- a region without fades, so every export reads the same samples.
	local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
	if noise:isnil () then noise = ARDOUR.LuaAPI.new_luaproc (Session, "Noise Generator") end
	local sine = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
	assert (not sine:isnil (), "no sine generator")
	track:add_processor_by_index (sine, 0, nil, true)
	ARDOUR.LuaAPI.set_processor_param (sine, 0, 330)
	ARDOUR.LuaAPI.set_processor_param (sine, 1, -12)
	if not noise:isnil () then
		track:add_processor_by_index (noise, 1, nil, true)
	end
	settle (300)
	local len = 8 * rate
	local dry = track:bounce_range (0, len, ARDOUR.InterThreadInfo (), noise:isnil () and sine or noise, true, "dry", false)
	assert (not dry:isnil (), "the dry bounce failed")
	dry:to_audioregion ():set_fade_in_active (false)
	dry:to_audioregion ():set_fade_out_active (false)
	track:playlist ():add_region (dry, Temporal.timepos_t (0), 1, false, 0, 0, false)
	track:remove_processor (sine, nil, true)
	if not noise:isnil () then track:remove_processor (noise, nil, true) end

	local proc
	if format == "lv2" then
		proc = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
	else
		proc = ARDOUR.LuaAPI.new_plugin (Session, "Marivolute", ARDOUR.PluginType.VST3, "")
	end
	assert (not proc:isnil (), "the plug-in did not load")
	track:add_processor_by_index (proc, 0, nil, true)
	settle (500)
	-- Rate, Engine Color and HQ automated over the eight seconds.
	local lv2 = format == "lv2"
	local rateLabel, engineLabel, hqLabel = "Rate", "Engine Color", "HQ"
	local function hz (v) if lv2 then return v end return math.log (v / 0.005) / math.log (4000) end
	local function engine (e) if lv2 then return e end return e / 4 end
	if os.getenv ("RATE_MOVES") == "before-bar-3" then
		automate (proc, rateLabel, { { 0, hz (1.3) }, { 1.0, hz (1.3) }, { 1.5, hz (2.7) } })
	elseif os.getenv ("RATE_LANE") == "stepped" then
		-- A step at 5 s: a ramp reaches the plug-in as the DAW reads it
		-- once per block, at other places when the blocks fall elsewhere.
		automate (proc, rateLabel, { { 0, hz (1.3) }, { 5.0, hz (1.3) }, { 5.001, hz (2.7) } })
	else
		-- The rate moves only after bar 3: what it played before bar 3 is
		-- the rate at bar 3.
		automate (proc, rateLabel, { { 0, hz (1.3) }, { 5.0, hz (1.3) }, { 5.5, hz (2.7) } })
	end
	-- At bar 3 Blue HQ plays, a slot that lets go of what it heard within
	-- 100 ms (Red HQ's tape transport keeps it for seconds).
	local slot = os.getenv ("BAR3_SLOT")
	if slot == "red-hq" or slot == "red-nq" then
		automate (proc, engineLabel, { { 0, engine (0) }, { 1.024, engine (0) }, { 1.025, engine (2) }, { 5.0, engine (2) }, { 5.001, engine (1) } })
	else
		automate (proc, engineLabel, { { 0, engine (0) }, { 1.024, engine (0) }, { 1.025, engine (1) }, { 5.0, engine (1) }, { 5.001, engine (2) } })
	end
	if slot == "red-nq" then
		automate (proc, hqLabel, { { 0, 0 }, { 6.5, 0 }, { 6.501, 1 } })
	else
		automate (proc, hqLabel, { { 0, 0 }, { 2.5, 0 }, { 2.501, 1 }, { 6.5, 1 }, { 6.501, 0 } })
	end
	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif phase == "export" then
	reopen (dir, name)
	local spans = { bar1a = { 0, 8 }, bar1b = { 0, 8 }, bar3 = { 4, 8 } }
	for label in string.gmatch (os.getenv ("EXPORTS") or "bar1a bar1b bar3", "%S+") do
		local e = { label, spans[label][1], spans[label][2] }
		local ex = Session:simple_export ()
		assert (ex:set_preset (preset), "no export preset")
		ex:set_folder (out)
		ex:set_name (prefix .. e[1])
		ex:set_range (e[2] * rate, e[3] * rate)
		assert (ex:run_export (), "the export " .. e[1] .. " failed")
		settle (200)
	end
	print ("exports done")
else
	error ("PHASE must be create or export")
end

-- Drives the plug-in in a headless DAW session (ardour7-lua): on each of 32
-- instances an engine change, then a rate 0-100 ms later; then the session
-- is saved, closed and opened again, and every instance must read back the
-- engine and the rate it was given. Run by engine_then_rate.sh.
--
-- usage: ardour7-lua engine_then_rate.lua   (SESSION_DIR and PHASE=create|check in the environment)

dofile (os.getenv ("DAW_HELPERS"))

local dir = os.getenv ("SESSION_DIR")
local phase = os.getenv ("PHASE")
local name = "settle"
local instances = 32

-- What instance i is given: an engine other than the start-up one, and a
-- rate the new engine's profile does not hold.
local function expected (i)
	return { engine = 1 + (i % 4), rate = 0.25 + 0.3 * i, delay_ms = (i * 37) % 101 }
end

local function control_index (proc, wanted)
	local plug = proc:to_insert ():plugin (0)
	local n = 0
	for j = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_control (j) and plug:parameter_is_input (j) then
			if plug:parameter_label (j) == wanted then return n end
			n = n + 1
		end
	end
	error ("no parameter " .. wanted)
end

-- The instances in the order of their tracks' numbers ("t", "t1", "t2", ...),
-- the same before saving and after opening again.
local function instances_by_track ()
	local found = {}
	for r in Session:get_routes ():iter () do
		local proc = ours (r)
		if proc ~= nil then
			found[#found + 1] = { n = tonumber (r:name ():match ("(%d+)$")) or 0, proc = proc }
		end
	end
	table.sort (found, function (a, b) return a.n < b.n end)
	local procs = {}
	for i, f in ipairs (found) do procs[i] = f.proc end
	return procs
end

-- The DAW speaks the plug-in's normalised values: the engine choice is e / 4,
-- the rate's own value (0.01 to 10, playing 0.005 + 19.995 t ^ 4.35 Hz with
-- t = (value - 0.01) / 9.99) travels evenly in octaves from 0.005 to 20 Hz.
local function engine_to_host (e) return e / 4 end
local function engine_from_host (v) return math.floor (v * 4 + 0.5) end
local octaves = math.log (20 / 0.005) / math.log (2)
local function rate_to_host (value)
	local hz = 0.005 + 19.995 * ((value - 0.01) / 9.99) ^ 4.35
	return math.log (hz / 0.005) / math.log (2) / octaves
end
local function rate_from_host (v)
	local hz = 0.005 * 2 ^ (octaves * v)
	return 0.01 + 9.99 * ((hz - 0.005) / 19.995) ^ (1 / 4.35)
end

AudioEngine:set_backend ("None (Dummy)", "", "")

local failures = 0
local function check (when, procs)
	for i, proc in ipairs (procs) do
		local want = expected (i)
		local engine = engine_from_host (ARDOUR.LuaAPI.get_processor_param (proc, control_index (proc, "Engine Color"), true))
		local rate = rate_from_host (ARDOUR.LuaAPI.get_processor_param (proc, control_index (proc, "Rate"), true))
		if engine ~= want.engine or math.abs (rate - want.rate) > 0.006 then
			failures = failures + 1
			print (string.format ("%s: instance %d reads engine %d rate %.3f Hz, was given engine %d rate %.3f Hz (rate %d ms after the engine)",
			                      when, i, engine, rate, want.engine, want.rate, want.delay_ms))
		end
	end
end

if phase == "create" then
	local s = create_session (dir, name, 48000)
	assert (s, "no session")
	local tracks = Session:new_audio_track (2, 2, nil, instances, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	for t in tracks:iter () do
		local proc = ARDOUR.LuaAPI.new_plugin (Session, "Marivolute", ARDOUR.PluginType.VST3, "")
		assert (not proc:isnil (), "the plug-in did not load")
		t:add_processor_by_index (proc, 0, nil, true)
	end
	local procs = instances_by_track ()
	assert (#procs == instances, "instances made: " .. #procs)
	settle (500)

	for i, proc in ipairs (procs) do
		local want = expected (i)
		assert (ARDOUR.LuaAPI.set_processor_param (proc, control_index (proc, "Engine Color"), engine_to_host (want.engine)))
		settle (want.delay_ms)
		assert (ARDOUR.LuaAPI.set_processor_param (proc, control_index (proc, "Rate"), rate_to_host (want.rate)))
	end
	settle (1000)
	check ("before saving", procs)
	save_and_close ()
elseif phase == "check" then
	reopen (dir, name)
	local procs = instances_by_track ()
	assert (#procs == instances, "instances found: " .. #procs)
	check ("reopened", procs)
	close_session ()
else
	error ("PHASE must be create or check")
end

print (string.format ("%s: %d of %d instances differ", phase, failures, instances))
if failures > 0 then os.exit (1) end

-- What the DAW session scripts share; each loads it with
-- dofile (os.getenv ("DAW_HELPERS")), set by its shell script.

-- Waits, letting the DAW's engine run.
function settle (ms) ARDOUR.LuaAPI.usleep (ms * 1000) end

-- The route's Marivolute processor, or nil.
function ours (route)
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then return nil end
		if proc:display_name () == "Marivolute" then return proc end
		i = i + 1
	end
end

-- Saves the session and closes it.
function save_and_close ()
	Session:save_state ("", false, false, false, false, false)
	close_session ()
end

-- Opens the session again and lets it run a second.
function reopen (dir, name)
	local s = load_session (dir, name)
	assert (s, "the session did not open")
	settle (1000)
end

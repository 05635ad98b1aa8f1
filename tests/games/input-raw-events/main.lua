-- SDL events as any code in the process may queue them, with fields the
-- device never sends: texts that fill their whole buffer with no end,
-- scancodes outside SDL's range. Each must reach the game (or not) without
-- the engine reading past the event.
local t = require("testing")
local ffi = require("ffi")
ffi.cdef[[
typedef struct { uint32_t type; uint32_t timestamp; uint8_t b[48]; } dido_raw_event;
int SDL_PushEvent(dido_raw_event *e);
void *SDL_malloc(size_t size);
]]

local KEYDOWN, TEXTEDITING, TEXTINPUT, TEXTEDITING_EXT = 0x300, 0x302, 0x303, 0x305

-- A field at its byte offset in SDL_Event.
local function event(type, fields)
	local e = ffi.new("dido_raw_event")
	e.type = type
	for _, f in ipairs(fields) do
		local kind, offset, value = f[1], f[2], f[3]
		if kind == "bytes" then
			for o = offset, offset + value.n - 1 do e.b[o - 8] = value.byte end
		else
			ffi.cast(kind .. "*", e.b + offset - 8)[0] = value
		end
	end
	return e
end

local seen = {}
function dido.textinput(text) seen[#seen + 1] = {"textinput", text} end
function dido.textedited(text, start, length) seen[#seen + 1] = {"textedited", text, start, length} end
function dido.keypressed(key, scancode) seen[#seen + 1] = {"keypressed", key, scancode} end

local full = ("A"):rep(32)
local steps = {
	-- The text fields are 32 bytes; the event's bytes after them (and the
	-- next events read in the same batch) are not the text. Enough events
	-- that some are last in the engine's batch of them.
	{"texts that fill their buffer", function()
		for i = 1, 130 do
			ffi.C.SDL_PushEvent(event(i % 2 == 0 and TEXTINPUT or TEXTEDITING,
				{{"bytes", 12, {n = 44, byte = 65}}}))
		end
	end, function()
		local inputs, edits, other = 0, 0, {}
		for _, s in ipairs(seen) do
			if s[1] == "textinput" and s[2] == full then inputs = inputs + 1
			elseif s[1] == "textedited" and s[2] == full then edits = edits + 1
			else other[#other + 1] = s end
		end
		return {inputs, edits, other}, {65, 65, {}}
	end},
	{"scancodes SDL has no name for", function()
		for _, sc in ipairs({-5, -0x80000000, 0x7fffffff, 512, 4}) do
			ffi.C.SDL_PushEvent(event(KEYDOWN, {{"int32_t", 16, sc}, {"int32_t", 20, 97}}))
		end
	end, function()
		return seen, {{"keypressed", "a", "unknown"}, {"keypressed", "a", "unknown"}, {"keypressed", "a", "unknown"},
			{"keypressed", "a", "unknown"}, {"keypressed", "a", "a"}}
	end},
	-- A long composition, as SDL sends it when asked for whole texts: the
	-- text is SDL's allocation, which the reader frees (the leak check at the
	-- end would show one left). No message, as for every other kind.
	{"long compositions", function()
		for i = 1, 3 do
			local text = ffi.cast("char *", ffi.C.SDL_malloc(100))
			ffi.copy(text, ("composed "):rep(10))
			ffi.C.SDL_PushEvent(event(TEXTEDITING_EXT, {{"char *", 16, text}, {"int32_t", 24, 0}, {"int32_t", 28, 0}}))
		end
	end, function() return seen, {} end},
	{"long compositions cleared unread", function()
		for i = 1, 2 do
			local text = ffi.cast("char *", ffi.C.SDL_malloc(100))
			ffi.copy(text, "cleared")
			ffi.C.SDL_PushEvent(event(TEXTEDITING_EXT, {{"char *", 16, text}}))
		end
		dido.event.clear()
	end, function() return seen, {} end},
}

local step = 0
function dido.update()
	if step > 0 then
		local got, want = steps[step][3]()
		t.eq(steps[step][1], got, want)
	end
	step = step + 1
	seen = {}
	if step > #steps then return t.done() end
	steps[step][2]()
end

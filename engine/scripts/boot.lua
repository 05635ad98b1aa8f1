-- The boot sequence: mount the game, read its configuration, open the modules,
-- run main.lua and turn the main loop. Its root function is returned at the end.

local dido = require("dido")

-- Set by dido.boot when the game holds neither main.lua nor conf.lua.
local no_game_code = false

-- Set by dido.boot to the reason a game archive was refused (the error screen
-- shows it, where a missing game would show the no-game screen).
local source_error = nil

local function try_source(path)
	local ok, err = pcall(dido.filesystem.setSource, path)
	if ok then
		source_error = nil
	elseif err ~= "Could not set source." then
		source_error = err
	end
	return ok
end

-- An error value as text. Converting may itself fail (a __tostring that
-- raises or gives no string): the handlers must still report something.
local function error_text(msg)
	local ok, text = pcall(tostring, msg)
	if ok and type(text) == "string" then
		return text
	end
	return "(error object is a " .. type(msg) .. " value)"
end

-- Text as the error screen can draw it: every byte that is not part of
-- well-formed UTF-8 becomes U+FFFD.
local function valid_utf8(text)
	local out, i, n = {}, 1, #text
	while i <= n do
		local c = text:byte(i)
		local len, lo, hi = 0, 0x80, 0xBF
		if c < 0x80 then
			len = 1
		elseif c >= 0xC2 and c <= 0xDF then
			len = 2
		elseif c >= 0xE0 and c <= 0xEF then
			len = 3
			lo = c == 0xE0 and 0xA0 or 0x80
			hi = c == 0xED and 0x9F or 0xBF
		elseif c >= 0xF0 and c <= 0xF4 then
			len = 4
			lo = c == 0xF0 and 0x90 or 0x80
			hi = c == 0xF4 and 0x8F or 0xBF
		end
		local ok = len > 0 and i + len - 1 <= n
		for k = 1, len - 1 do
			local b = ok and text:byte(i + k)
			if not b or b < (k == 1 and lo or 0x80) or b > (k == 1 and hi or 0xBF) then
				ok = false
				break
			end
		end
		if ok then
			out[#out + 1] = text:sub(i, i + len - 1)
			i = i + len
		else
			out[#out + 1] = "\239\191\189"
			i = i + 1
		end
	end
	return table.concat(out)
end

local function error_printer(msg, layer)
	print((debug.traceback("Error: " .. error_text(msg), 1 + (layer or 1)):gsub("\n[^\n]+$", "")))
end

-----------------------------------------------------------------------------
-- Paths and arguments
-----------------------------------------------------------------------------

dido.path = {}

function dido.path.normalslashes(p)
	return (p:gsub("\\", "/"))
end

function dido.path.endslash(p)
	if p:sub(-1) ~= "/" then
		return p .. "/"
	end
	return p
end

function dido.path.abs(p)
	local tmp = dido.path.normalslashes(p)
	return tmp:find("^/") ~= nil or tmp:find("^%a:") ~= nil
end

function dido.path.getfull(p)
	if dido.path.abs(p) then
		return dido.path.normalslashes(p)
	end

	local cwd = dido.filesystem.getWorkingDirectory()
	cwd = dido.path.endslash(dido.path.normalslashes(cwd))

	local full = cwd .. dido.path.normalslashes(p)
	return (full:gsub("/%.$", ""))
end

function dido.path.leaf(p)
	return (p:match("[^/]*$"))
end

dido.arg = {}

function dido.arg.getLow(a)
	local low = math.huge
	for k in pairs(a) do
		if type(k) == "number" and k < low then
			low = k
		end
	end
	return a[low]
end

dido.arg.options = {
	console = {a = 0},
	fused = {a = 0},
	game = {a = 1},
}

function dido.arg.parse_option(m, i)
	m.set = true
	if m.a > 0 then
		m.arg = {}
		for j = i, i + m.a - 1 do
			table.insert(m.arg, arg[j])
		end
	end
end

function dido.arg.parse_options()
	local game
	local i = 1
	while i <= #arg do
		local name = type(arg[i]) == "string" and arg[i]:match("^%-%-(.+)$")
		local option = name and dido.arg.options[name]
		if option then
			dido.arg.parse_option(option, i + 1)
			i = i + option.a
		elseif not game then
			game = i
		end
		i = i + 1
	end

	if not dido.arg.options.game.set then
		dido.arg.parse_option(dido.arg.options.game, game or 0)
	end
end

-----------------------------------------------------------------------------
-- Event handlers
-----------------------------------------------------------------------------

function dido.createhandlers()
	dido.handlers = setmetatable({
		keypressed = function(key, scancode, isrepeat)
			if dido.keypressed then return dido.keypressed(key, scancode, isrepeat) end
		end,
		keyreleased = function(key, scancode)
			if dido.keyreleased then return dido.keyreleased(key, scancode) end
		end,
		textinput = function(text)
			if dido.textinput then return dido.textinput(text) end
		end,
		textedited = function(text, start, length)
			if dido.textedited then return dido.textedited(text, start, length) end
		end,
		mousemoved = function(x, y, dx, dy, istouch)
			if dido.mousemoved then return dido.mousemoved(x, y, dx, dy, istouch) end
		end,
		mousepressed = function(x, y, button, istouch)
			if dido.mousepressed then return dido.mousepressed(x, y, button, istouch) end
		end,
		mousereleased = function(x, y, button, istouch)
			if dido.mousereleased then return dido.mousereleased(x, y, button, istouch) end
		end,
		wheelmoved = function(x, y)
			if dido.wheelmoved then return dido.wheelmoved(x, y) end
		end,
		touchpressed = function(id, x, y, dx, dy, pressure)
			if dido.touchpressed then return dido.touchpressed(id, x, y, dx, dy, pressure) end
		end,
		touchreleased = function(id, x, y, dx, dy, pressure)
			if dido.touchreleased then return dido.touchreleased(id, x, y, dx, dy, pressure) end
		end,
		touchmoved = function(id, x, y, dx, dy, pressure)
			if dido.touchmoved then return dido.touchmoved(id, x, y, dx, dy, pressure) end
		end,
		joystickpressed = function(joystick, button)
			if dido.joystickpressed then return dido.joystickpressed(joystick, button) end
		end,
		joystickreleased = function(joystick, button)
			if dido.joystickreleased then return dido.joystickreleased(joystick, button) end
		end,
		joystickaxis = function(joystick, axis, value)
			if dido.joystickaxis then return dido.joystickaxis(joystick, axis, value) end
		end,
		joystickhat = function(joystick, hat, value)
			if dido.joystickhat then return dido.joystickhat(joystick, hat, value) end
		end,
		gamepadpressed = function(joystick, button)
			if dido.gamepadpressed then return dido.gamepadpressed(joystick, button) end
		end,
		gamepadreleased = function(joystick, button)
			if dido.gamepadreleased then return dido.gamepadreleased(joystick, button) end
		end,
		gamepadaxis = function(joystick, axis, value)
			if dido.gamepadaxis then return dido.gamepadaxis(joystick, axis, value) end
		end,
		joystickadded = function(joystick)
			if dido.joystickadded then return dido.joystickadded(joystick) end
		end,
		joystickremoved = function(joystick)
			if dido.joystickremoved then return dido.joystickremoved(joystick) end
		end,
		focus = function(focused)
			if dido.focus then return dido.focus(focused) end
		end,
		mousefocus = function(focused)
			if dido.mousefocus then return dido.mousefocus(focused) end
		end,
		visible = function(visible)
			if dido.visible then return dido.visible(visible) end
		end,
		quit = function()
			return
		end,
		threaderror = function(thread, message)
			if dido.threaderror then return dido.threaderror(thread, message) end
		end,
		resize = function(width, height)
			if dido.resize then return dido.resize(width, height) end
		end,
		filedropped = function(file)
			if dido.filedropped then return dido.filedropped(file) end
		end,
		directorydropped = function(path)
			if dido.directorydropped then return dido.directorydropped(path) end
		end,
		lowmemory = function()
			if dido.lowmemory then dido.lowmemory() end
			collectgarbage()
			collectgarbage()
		end,
	}, {
		__index = function(self, name)
			error("Unknown event: " .. name)
		end,
	})
end

-----------------------------------------------------------------------------
-- Boot, configuration and the main loop
-----------------------------------------------------------------------------

function dido.boot()
	require("dido.filesystem")

	dido.arg.parse_options()
	local options = dido.arg.options

	local arg0 = dido.arg.getLow(arg)
	dido.filesystem.init(arg0)

	local exepath = dido.filesystem.getExecutablePath()
	if #exepath == 0 then
		exepath = arg0
	end

	local can_has_game = try_source(exepath)
	dido.filesystem.setFused(can_has_game or options.fused.set == true)

	local identity
	if not can_has_game and options.game.set and options.game.arg and options.game.arg[1] then
		local nouri = options.game.arg[1]
		if nouri:sub(1, 7) == "file://" then
			nouri = nouri:sub(8):gsub("%%(%x%x)", function(hex)
				return string.char(tonumber(hex, 16))
			end)
		end
		local full_source = dido.path.getfull(nouri)
		can_has_game = try_source(full_source)
		identity = dido.path.leaf(full_source)
	else
		identity = dido.path.leaf(exepath)
	end

	local realdir = dido.filesystem.getRealDirectory("main.lua")
	if realdir then
		identity = dido.path.leaf(realdir)
	end

	identity = identity:gsub("^%.+", ""):gsub("%.[^%.]+$", ""):gsub("%.", "_")
	if #identity == 0 then
		identity = "rezadori"
	end

	-- Searched after the game while conf.lua is read.
	pcall(dido.filesystem.setIdentity, identity, true)

	if can_has_game and not (dido.filesystem.isFile("main.lua") or dido.filesystem.isFile("conf.lua")) then
		no_game_code = true
	end

	if not can_has_game and not source_error then
		local nogame = require("dido.nogame")
		nogame()
	end
end

-- The modules in the order they open; a module missing from this build is skipped.
local module_order = {
	"thread", "timer", "event", "keyboard", "joystick", "mouse", "touch", "sound", "system",
	"audio", "image", "video", "font", "window", "graphics", "math", "physics",
}

function dido.init()
	local c = {
		title = "Untitled",
		version = dido._version,
		window = {
			width = 800,
			height = 600,
			x = nil,
			y = nil,
			minwidth = 1,
			minheight = 1,
			fullscreen = false,
			fullscreentype = "desktop",
			display = 1,
			vsync = true,
			msaa = 0,
			borderless = false,
			resizable = false,
			centered = true,
			highdpi = false,
		},
		modules = {
			event = true,
			keyboard = true,
			mouse = true,
			timer = true,
			joystick = true,
			touch = true,
			image = true,
			graphics = true,
			audio = true,
			math = true,
			physics = true,
			sound = true,
			system = true,
			font = true,
			thread = true,
			window = true,
			video = true,
		},
		console = false,
		identity = false,
		appendidentity = false,
		externalstorage = false,
		accelerometerjoystick = true,
		gammacorrect = false,
	}

	local openedconsole = false
	if dido.arg.options.console.set and dido._openConsole then
		dido._openConsole()
		openedconsole = true
	end

	-- A configuration error is raised once the modules are open, so the error screen can show it.
	local confok, conferr = true, nil
	if not dido.conf and not source_error and dido.filesystem and dido.filesystem.isFile("conf.lua") then
		confok, conferr = pcall(require, "conf")
	end
	if dido.conf then
		local ok, err = pcall(dido.conf, c)
		if confok then
			confok, conferr = ok, err
		end
	end

	if c.console and dido._openConsole and not openedconsole then
		dido._openConsole()
	end

	if dido._setAccelerometerAsJoystick then
		dido._setAccelerometerAsJoystick(c.accelerometerjoystick)
	end
	if dido._setGammaCorrect then
		dido._setGammaCorrect(c.gammacorrect)
	end

	for _, name in ipairs(module_order) do
		if c.modules[name] and package.preload["dido." .. name] then
			require("dido." .. name)
		end
	end

	if dido.event then
		dido.createhandlers()
	end

	c.version = tostring(c.version)
	if not dido.isVersionCompatible(c.version) then
		local msg = ("This game indicates it was made for version '%s' of DIDO.\n" ..
			"It may not be compatible with the running version (%s)."):format(c.version, dido._version)
		print(msg)
		if dido.window then
			dido.window.showMessageBox("Compatibility Warning", msg, "warning")
		end
	end

	if not confok then
		error(conferr, 0)
	end

	if type(c.window) == "table" and c.modules.window and dido.window then
		assert(dido.window.setMode(c.window.width, c.window.height, {
			fullscreen = c.window.fullscreen,
			fullscreentype = c.window.fullscreentype,
			vsync = c.window.vsync,
			msaa = c.window.msaa,
			resizable = c.window.resizable,
			minwidth = c.window.minwidth,
			minheight = c.window.minheight,
			borderless = c.window.borderless,
			centered = c.window.centered,
			display = c.window.display,
			highdpi = c.window.highdpi,
			x = c.window.x,
			y = c.window.y,
		}), "Could not set window mode")
		dido.window.setTitle(c.window.title or c.title)
		if c.window.icon then
			assert(dido.image, "If an icon is set in dido.conf, dido.image must be loaded!")
			dido.window.setIcon(dido.image.newImageData(c.window.icon))
		end
	end

	-- The window's creation time does not count in the first frame.
	if dido.timer then
		dido.timer.step()
	end

	if dido.filesystem then
		dido.filesystem._setAndroidSaveExternal(c.externalstorage)
		dido.filesystem.setIdentity(c.identity or dido.filesystem.getIdentity(), c.appendidentity)
		if not source_error and dido.filesystem.isFile("main.lua") then
			require("main")
		end
	end

	if source_error then
		error(source_error, 0)
	end

	if no_game_code then
		error("No code to run\nYour game might be packaged incorrectly\nMake sure main.lua is at the top level of the zip", 0)
	end
end

function dido.run()
	if dido.math then
		dido.math.setRandomSeed(os.time())
	end

	if dido.load then
		dido.load(arg)
	end

	-- The first frame's dt leaves out the loading time.
	if dido.timer then
		dido.timer.step()
	end

	local dt = 0

	while true do
		if dido.event then
			dido.event.pump()
			for name, a, b, c, d, e, f in dido.event.poll() do
				if name == "quit" then
					if not dido.quit or not dido.quit() then
						return a
					end
				end
				dido.handlers[name](a, b, c, d, e, f)
			end
		end

		if dido.timer then
			dido.timer.step()
			dt = dido.timer.getDelta()
		end

		if dido.update then
			dido.update(dt)
		end

		if dido.graphics and dido.graphics.isActive() then
			dido.graphics.clear(dido.graphics.getBackgroundColor())
			dido.graphics.origin()
			if dido.draw then
				dido.draw()
			end
			dido.graphics.present()
		end

		if dido.timer then
			dido.timer.sleep(0.001)
		end
	end
end

-----------------------------------------------------------------------------
-- The error screen
-----------------------------------------------------------------------------

function dido.errhand(msg)
	msg = error_text(msg)

	error_printer(msg, 2)

	if not dido.window or not dido.graphics or not dido.event then
		return
	end

	if not dido.graphics.isCreated() or not dido.window.isOpen() then
		local success, status = pcall(dido.window.setMode, 800, 600)
		if not success or not status then
			return
		end
	end

	if dido.mouse then
		dido.mouse.setVisible(true)
		dido.mouse.setGrabbed(false)
		dido.mouse.setRelativeMode(false)
		if dido.mouse.hasCursor() then
			dido.mouse.setCursor()
		end
	end
	if dido.joystick then
		for _, v in ipairs(dido.joystick.getJoysticks()) do
			v:setVibration()
		end
	end
	if dido.audio then
		dido.audio.stop()
	end

	dido.graphics.reset()
	dido.graphics.setNewFont(math.floor(dido.window.toPixels(14)))
	dido.graphics.setBackgroundColor(89, 157, 220)
	dido.graphics.setColor(255, 255, 255, 255)

	local trace = debug.traceback()

	dido.graphics.clear(dido.graphics.getBackgroundColor())
	dido.graphics.origin()

	local err = {}
	table.insert(err, "Error\n")
	table.insert(err, msg .. "\n\n")

	for l in (trace .. "\n"):gmatch("(.-)\n") do
		if not l:match("boot.lua") then
			l = l:gsub("stack traceback:", "Traceback\n")
			table.insert(err, l)
		end
	end

	-- Any bytes may come in a message (a file's name, a server's answer).
	local p = valid_utf8(table.concat(err, "\n"))
	p = p:gsub("\t", "")
	p = p:gsub("%[string \"(.-)\"%]", "%1")

	local function draw()
		local pos = dido.window.toPixels(70)
		dido.graphics.clear(dido.graphics.getBackgroundColor())
		dido.graphics.printf(p, pos, pos, dido.graphics.getWidth() - pos)
		dido.graphics.present()
	end

	local title = dido.window.getTitle()
	if title == "" or title == "Untitled" then
		title = "Game"
	end

	while true do
		dido.event.pump()

		for e, a, b, c in dido.event.poll() do
			if e == "quit" then
				return
			elseif e == "keypressed" and a == "escape" then
				return
			elseif e == "touchpressed" then
				local buttons = {"OK", "Cancel"}
				local pressed = dido.window.showMessageBox("Quit " .. title .. "?", "", buttons)
				if pressed == 1 then
					return
				end
			end
		end

		draw()

		if dido.timer then
			dido.timer.sleep(0.1)
		end
	end
end

-----------------------------------------------------------------------------
-- The root function
-----------------------------------------------------------------------------

return function()
	if not xpcall(dido.boot, error_printer) then
		return 1
	end

	-- The error handler is looked up when the error happens: the game may replace it.
	-- A handler, the game's or the default screen, runs protected: should it
	-- fail, the game's error and the handler's are printed rather than both lost.
	local function deferErrhand(msg)
		local handler = dido.errhand or error_printer
		if handler == error_printer then
			return handler(msg)
		end
		-- Inside a message handler only pcall catches: xpcall's handler never runs.
		local ok, result = pcall(handler, msg)
		if ok then
			return result
		end
		error_printer(msg, 2)
		print("Error in the error handler: " .. error_text(result))
	end

	if not xpcall(dido.init, deferErrhand) then
		return 1
	end

	local ok, result = xpcall(dido.run, deferErrhand)
	if not ok then
		return 1
	end
	return result or 0
end

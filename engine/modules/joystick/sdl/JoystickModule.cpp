#include "JoystickModule.h"
#include "common/Exception.h"
#include "haptics/haptics.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace dido
{
namespace joystick
{
namespace sdl
{

namespace
{

std::vector<std::string> splitFields(const std::string &mapstr)
{
	std::vector<std::string> fields;
	size_t start = 0;
	while (start < mapstr.size())
	{
		size_t comma = mapstr.find(',', start);
		if (comma == std::string::npos)
		{
			fields.push_back(mapstr.substr(start));
			break;
		}
		fields.push_back(mapstr.substr(start, comma - start));
		start = comma + 1;
	}
	return fields;
}

std::string joinFields(const std::vector<std::string> &fields)
{
	std::string out;
	for (const std::string &f : fields)
		out += f + ",";
	return out;
}

// The fields before the entries: the GUID and the name.
const size_t HEADER_FIELDS = 2;

bool startsWith(const std::string &s, const char *prefix)
{
	return s.compare(0, strlen(prefix), prefix) == 0;
}

std::string guidText(SDL_JoystickGUID guid)
{
	char cstr[33];
	SDL_JoystickGetGUIDString(guid, cstr, (int) sizeof(cstr));
	return cstr;
}

// The GUID as SDL writes it. SDL reads any case and takes what is not
// hexadecimal as zero, but devices are matched by its own lower-case text.
std::string checkGUID(const std::string &guid)
{
	if (guid.length() != 32 || guid.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
		throw Exception("Invalid joystick GUID: %s", guid.c_str());
	return guidText(SDL_JoystickGetGUIDFromString(guid.c_str()));
}

// SDL's mapping for the GUID, or empty.
std::string mappingForGUID(const std::string &guid)
{
	std::string mapstr;
	char *sdlmapstr = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
	if (sdlmapstr != nullptr)
	{
		mapstr = sdlmapstr;
		SDL_free(sdlmapstr);
	}
	return mapstr;
}

} // anonymous

JoystickModule::JoystickModule()
{
	if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) < 0)
		throw Exception("Could not initialize SDL joystick subsystem (%s)", SDL_GetError());

	// Devices already there; their added events find them connected.
	for (int i = 0; i < SDL_NumJoysticks(); i++)
		addJoystick(i);

	SDL_JoystickEventState(SDL_ENABLE);
	SDL_GameControllerEventState(SDL_ENABLE);
}

JoystickModule::~JoystickModule()
{
	for (auto *stick : joysticks)
	{
		stick->close();
		stick->release();
	}

	if (platform::haptics().isStarted())
		platform::haptics().stop();

	SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

const char *JoystickModule::getName() const
{
	return "dido.joystick.sdl";
}

dido::joystick::Joystick *JoystickModule::getJoystick(int joyindex)
{
	if (joyindex < 0 || (size_t) joyindex >= activeSticks.size())
		return nullptr;
	return activeSticks[joyindex];
}

int JoystickModule::getIndex(const dido::joystick::Joystick *joystick)
{
	for (int i = 0; i < (int) activeSticks.size(); i++)
	{
		if (activeSticks[i] == joystick)
			return i;
	}
	return -1;
}

int JoystickModule::getJoystickCount() const
{
	return (int) activeSticks.size();
}

dido::joystick::Joystick *JoystickModule::getJoystickFromID(int instanceid)
{
	for (auto *stick : activeSticks)
	{
		if (stick->getInstanceID() == instanceid)
			return stick;
	}
	return nullptr;
}

dido::joystick::Joystick *JoystickModule::addJoystick(int deviceindex)
{
	if (deviceindex < 0 || deviceindex >= SDL_NumJoysticks())
		return nullptr;

	std::string guid = getDeviceGUID(deviceindex);

	// A device that comes back gets the object it had.
	dido::joystick::Joystick *joystick = nullptr;
	bool reused = false;
	for (auto *stick : joysticks)
	{
		if (!stick->isConnected() && stick->getGUID() == guid)
		{
			joystick = stick;
			reused = true;
			break;
		}
	}

	if (joystick == nullptr)
	{
		joystick = new Joystick((int) joysticks.size());
		joysticks.push_back(joystick);
	}

	// Never listed twice.
	removeJoystick(joystick);

	if (!joystick->open(deviceindex))
		return nullptr;

	// SDL hands out one handle per device: a device already connected keeps
	// its object.
	for (auto *activestick : activeSticks)
	{
		if (joystick->getHandle() == activestick->getHandle())
		{
			joystick->close();

			if (!reused)
			{
				joysticks.remove(joystick);
				joystick->release();
			}

			return activestick;
		}
	}

	if (joystick->isGamepad())
		recentGamepadGUIDs[joystick->getGUID()] = true;

	activeSticks.push_back(joystick);
	return joystick;
}

void JoystickModule::removeJoystick(dido::joystick::Joystick *joystick)
{
	if (joystick == nullptr)
		return;

	auto it = std::find(activeSticks.begin(), activeSticks.end(), joystick);
	if (it != activeSticks.end())
	{
		(*it)->close();
		activeSticks.erase(it);
	}
}

std::string JoystickModule::getDeviceGUID(int deviceindex) const
{
	if (deviceindex < 0 || deviceindex >= SDL_NumJoysticks())
		return std::string();
	return guidText(SDL_JoystickGetDeviceGUID(deviceindex));
}

void JoystickModule::checkGamepads(const std::string &guid) const
{
	// A device SDL now knows as a gamepad opens as one.
	for (int d_index = 0; d_index < SDL_NumJoysticks(); d_index++)
	{
		if (!SDL_IsGameController(d_index))
			continue;

		if (guid.compare(getDeviceGUID(d_index)) != 0)
			continue;

		for (auto *stick : activeSticks)
		{
			if (stick->isGamepad() || guid.compare(stick->getGUID()) != 0)
				continue;

			// Opening it tells which of our joysticks the device is.
			SDL_GameController *controller = SDL_GameControllerOpen(d_index);
			if (controller == nullptr)
				continue;

			if (SDL_GameControllerGetJoystick(controller) == stick->getHandle())
				stick->openGamepad(d_index);

			SDL_GameControllerClose(controller);
		}
	}
}

std::string JoystickModule::stringFromGamepadInput(Joystick::GamepadInput gpinput)
{
	SDL_GameControllerAxis sdlaxis;
	SDL_GameControllerButton sdlbutton;

	const char *gpinputname = nullptr;

	switch (gpinput.type)
	{
	case Joystick::INPUT_TYPE_AXIS:
		if (Joystick::getConstant(gpinput.axis, sdlaxis))
			gpinputname = SDL_GameControllerGetStringForAxis(sdlaxis);
		break;
	case Joystick::INPUT_TYPE_BUTTON:
		if (Joystick::getConstant(gpinput.button, sdlbutton))
			gpinputname = SDL_GameControllerGetStringForButton(sdlbutton);
		break;
	default:
		break;
	}

	if (gpinputname == nullptr)
		throw Exception("Invalid gamepad axis/button.");

	return gpinputname;
}

std::string JoystickModule::stringFromJoystickInput(const Joystick::JoystickInput &joyinput)
{
	if (joyinput.index < 0)
		return std::string();

	std::stringstream ss;
	Uint8 sdlhat;

	switch (joyinput.type)
	{
	case Joystick::INPUT_TYPE_AXIS:
		ss << "a" << joyinput.index;
		break;
	case Joystick::INPUT_TYPE_BUTTON:
		ss << "b" << joyinput.index;
		break;
	case Joystick::INPUT_TYPE_HAT:
		if (!Joystick::getConstant(joyinput.hat, sdlhat))
			return std::string();
		ss << "h" << joyinput.index << "." << (int) sdlhat;
		break;
	default:
		return std::string();
	}

	return ss.str();
}

namespace
{

// An input's index: decimal digits only, and small enough to be a 1-based int
// in Lua. Anything else names no input a device has.
bool parseInputIndex(const char *start, const char *&end, int &index)
{
	long long value = 0;
	const char *p = start;
	while (*p >= '0' && *p <= '9')
	{
		value = value * 10 + (*p - '0');
		if (value > INT_MAX - 1)
			return false;
		p++;
	}
	if (p == start)
		return false;
	end = p;
	index = (int) value;
	return true;
}

} // anonymous

Joystick::JoystickInput JoystickModule::JoystickInputFromString(const std::string &str)
{
	Joystick::JoystickInput jinput;
	jinput.type = Joystick::INPUT_TYPE_MAX_ENUM;

	if (str.length() < 2)
		return jinput;

	const char *rest = str.c_str() + 1;
	const char *end = nullptr;
	int index = 0;

	switch (str[0])
	{
	case 'a':
	case 'b':
		if (!parseInputIndex(rest, end, index))
			break;
		jinput.type = str[0] == 'a' ? Joystick::INPUT_TYPE_AXIS : Joystick::INPUT_TYPE_BUTTON;
		jinput.index = index;
		break;
	case 'h':
	{
		// The hat's index runs up to the dot (it may have several digits),
		// its SDL value follows it.
		if (!parseInputIndex(rest, end, index) || *end != '.')
			break;
		const char *valuestart = end + 1;
		int value = 0;
		if (!parseInputIndex(valuestart, end, value) || value > 0xFF)
			break;
		if (Joystick::getConstant((Uint8) value, jinput.hat))
		{
			jinput.type = Joystick::INPUT_TYPE_HAT;
			jinput.index = index;
		}
		break;
	}
	default:
		break;
	}

	return jinput;
}

std::string JoystickModule::normaliseMapping(const std::string &mapstr)
{
	std::vector<std::string> fields = splitFields(mapstr);
	std::vector<std::string> kept;
	for (size_t i = 0; i < fields.size(); i++)
	{
		if (i >= HEADER_FIELDS && (fields[i].empty() || startsWith(fields[i], "platform:")))
			continue;
		kept.push_back(fields[i]);
	}
	return joinFields(kept);
}

void JoystickModule::removeBindFromMapString(std::string &mapstr, const std::string &joybindstr)
{
	std::vector<std::string> fields = splitFields(mapstr);
	std::vector<std::string> kept;
	bool removed = false;
	for (size_t i = 0; i < fields.size(); i++)
	{
		if (i >= HEADER_FIELDS)
		{
			size_t colon = fields[i].find(':');
			// Only an entry's input, never a name, and exactly that input.
			if (colon != std::string::npos && fields[i].compare(colon + 1, std::string::npos, joybindstr) == 0)
			{
				removed = true;
				continue;
			}
		}
		kept.push_back(fields[i]);
	}
	if (removed)
		mapstr = joinFields(kept);
}

void JoystickModule::setBindInMapString(std::string &mapstr, const std::string &control, const std::string &joybindstr)
{
	std::vector<std::string> fields = splitFields(mapstr);
	std::string entry = control + ":" + joybindstr;
	std::string prefix = control + ":";

	bool replaced = false;
	for (size_t i = HEADER_FIELDS; i < fields.size(); i++)
	{
		if (startsWith(fields[i], prefix.c_str()))
		{
			fields[i] = entry;
			replaced = true;
			break;
		}
	}
	if (!replaced)
		fields.push_back(entry);

	mapstr = joinFields(fields);
}

std::string JoystickModule::getBindFromMapString(const std::string &mapstr, const std::string &control)
{
	std::vector<std::string> fields = splitFields(mapstr);
	std::string prefix = control + ":";
	for (size_t i = HEADER_FIELDS; i < fields.size(); i++)
	{
		if (startsWith(fields[i], prefix.c_str()))
			return fields[i].substr(prefix.size());
	}
	return std::string();
}

bool JoystickModule::setGamepadMapping(const std::string &guidtext, Joystick::GamepadInput gpinput, Joystick::JoystickInput joyinput)
{
	std::string guid = checkGUID(guidtext);

	std::string mapstr = mappingForGUID(guid);
	if (mapstr.empty())
		mapstr = guid + ",Controller,";

	// SDL's own text may end in its platform with no comma after it; an
	// entry appended there would be read as part of the platform's name.
	mapstr = normaliseMapping(mapstr);

	std::string joystickstr = stringFromJoystickInput(joyinput);
	if (joystickstr.empty())
		throw Exception("Invalid joystick input value.");

	std::string gpinputname = stringFromGamepadInput(gpinput);

	// One input drives one control.
	removeBindFromMapString(mapstr, joystickstr);
	setBindInMapString(mapstr, gpinputname, joystickstr);

	int status = SDL_GameControllerAddMapping(mapstr.c_str());

	if (status != -1)
		recentGamepadGUIDs[guid] = true;

	// A new mapping may make a connected joystick a gamepad.
	if (status == 1)
		checkGamepads(guid);

	return status >= 0;
}

Joystick::JoystickInput JoystickModule::getGamepadMapping(const std::string &guidtext, Joystick::GamepadInput gpinput)
{
	std::string guid = checkGUID(guidtext);

	Joystick::JoystickInput jinput;
	jinput.type = Joystick::INPUT_TYPE_MAX_ENUM;

	std::string mapstr = mappingForGUID(guid);
	if (mapstr.empty())
		return jinput;

	std::string gpbindname = stringFromGamepadInput(gpinput);

	std::string jbindstr = getBindFromMapString(mapstr, gpbindname);
	if (jbindstr.empty())
		return jinput;

	return JoystickInputFromString(jbindstr);
}

void JoystickModule::loadGamepadMappings(const std::string &mappings)
{
	std::istringstream gcdb(mappings);
	std::string line;

	bool success = false;
	const std::string platform = SDL_GetPlatform();

	while (std::getline(gcdb, line))
	{
		// Files written on other systems end their lines with CR LF.
		if (!line.empty() && line.back() == '\r')
			line.pop_back();

		if (line.empty() || line[0] == '#')
			continue;

		// A line for another platform is no failure, but not ours to add.
		std::vector<std::string> fields = splitFields(line);
		std::vector<std::string> kept;
		bool otherPlatform = false;
		for (size_t i = 0; i < fields.size(); i++)
		{
			if (i >= HEADER_FIELDS && startsWith(fields[i], "platform:"))
			{
				if (fields[i].compare(strlen("platform:"), std::string::npos, platform) != 0)
					otherPlatform = true;
				continue;
			}
			kept.push_back(fields[i]);
		}

		if (otherPlatform)
		{
			success = true;
			continue;
		}

		// SDL would read a mapping only up to a zero byte in it.
		std::string mapping = joinFields(kept);
		if (mapping.find('\0') != std::string::npos || SDL_GameControllerAddMapping(mapping.c_str()) == -1)
			continue;

		// Recorded as SDL read it, whatever case the line wrote it in.
		std::string guid = guidText(SDL_JoystickGetGUIDFromString(kept[0].c_str()));
		recentGamepadGUIDs[guid] = true;
		checkGamepads(guid);

		success = true;
	}

	if (!success)
		throw Exception("Invalid gamepad mappings.");
}

std::string JoystickModule::saveGamepadMappings()
{
	std::string mappings;
	const char *platform = SDL_GetPlatform();

	for (const auto &entry : recentGamepadGUIDs)
	{
		std::string mapping = mappingForGUID(entry.first);
		if (mapping.empty())
			continue;

		// One platform field, ours, at the end of every line.
		mappings += normaliseMapping(mapping) + "platform:" + platform + ",\n";
	}

	return mappings;
}

} // sdl
} // joystick
} // dido

/*
 * Answers a message box by the first of three routes that applies: an installed hook, a log file
 * with scripted replies, or SDL's real box. A null buttonid marks a plain box with no choice to
 * report, which the log route records without using a reply and SDL shows as a simple box. The
 * hook has its own mutex, while the count of scripted answers lasts for the whole process.
 */
#include "uikit/messagebox.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

namespace
{

std::mutex hookMutex;
MessageBoxHook hook;

// Keeps each text on one log line: a newline becomes \n, quotes and backslashes are escaped, and
// null gives an empty pair of quotes.
std::string quoted(const char *s)
{
	std::string out = "\"";
	for (; s != nullptr && *s != '\0'; s++)
	{
		if (*s == '\n')
			out += "\\n";
		else if (*s == '"' || *s == '\\')
			out += std::string("\\") + *s;
		else
			out += *s;
	}
	return out + "\"";
}

const char *typeName(Uint32 flags)
{
	if (flags & SDL_MESSAGEBOX_ERROR)
		return "error";
	if (flags & SDL_MESSAGEBOX_WARNING)
		return "warning";
	return "info";
}

// DIDO_MESSAGEBOX_LOG names a file that gets one line per box; the boxes are
// then answered from DIDO_MESSAGEBOX_REPLY, a comma-separated list used one
// entry per box: a 1-based button number, "enter", "escape" or "none" (the
// last entry repeats). Nobody has to be there to click.
int logAndReply(const char *logpath, const SDL_MessageBoxData &data, int *buttonid)
{
	static int answered = 0;

	FILE *log = fopen(logpath, "a");
	if (log == nullptr)
		return -1;

	std::string line = std::string("messagebox ") + typeName(data.flags);
	line += data.window != nullptr ? " attached" : " detached";
	line += " title=" + quoted(data.title) + " message=" + quoted(data.message);
	if (buttonid != nullptr)
	{
		line += " buttons=";
		for (int i = 0; i < data.numbuttons; i++)
		{
			const SDL_MessageBoxButtonData &b = data.buttons[i];
			if (i > 0)
				line += ",";
			line += quoted(b.text);
			if (b.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT)
				line += "+enter";
			if (b.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT)
				line += "+escape";
		}
	}
	fprintf(log, "%s\n", line.c_str());
	fclose(log);

	if (buttonid == nullptr)
		return 0;

	std::string replies = getenv("DIDO_MESSAGEBOX_REPLY") ? getenv("DIDO_MESSAGEBOX_REPLY") : "none";
	std::string reply;
	size_t start = 0;
	// With "1,enter" the first box gets "1" and the second "enter"; the third finds no further
	// comma and stops there again, which repeats the last entry.
	for (int i = 0; i <= answered; i++)
	{
		size_t end = replies.find(',', start);
		reply = replies.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	answered++;

	Uint32 wanted = 0;
	if (reply == "enter")
		wanted = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
	else if (reply == "escape")
		wanted = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
	else if (reply != "none")
	{
		// Text that does not start with a number gives 0, which like a number past the last button
		// leaves *buttonid as the caller set it.
		int n = atoi(reply.c_str());
		if (n >= 1 && n <= data.numbuttons)
			*buttonid = data.buttons[n - 1].buttonid;
		return 0;
	}
	// For "none" wanted is still 0, so the loop is skipped; otherwise the first button carrying
	// the flag wins.
	for (int i = 0; wanted != 0 && i < data.numbuttons; i++)
	{
		if (data.buttons[i].flags & wanted)
		{
			*buttonid = data.buttons[i].buttonid;
			break;
		}
	}
	return 0;
}

} // anonymous

int showMessageBox(const SDL_MessageBoxData &data, int *buttonid)
{
	MessageBoxHook h;
	{
		std::lock_guard<std::mutex> lock(hookMutex);
		// Copied so the hook runs without the lock and may itself install another.
		h = hook;
	}
	if (h)
		return h(data, buttonid);

	const char *logpath = getenv("DIDO_MESSAGEBOX_LOG");
	if (logpath != nullptr && *logpath != '\0')
		return logAndReply(logpath, data, buttonid);

	if (buttonid == nullptr)
		return SDL_ShowSimpleMessageBox(data.flags, data.title, data.message, data.window);
	return SDL_ShowMessageBox(&data, buttonid);
}

void setMessageBoxHook(const MessageBoxHook &h)
{
	std::lock_guard<std::mutex> lock(hookMutex);
	hook = h;
}

} // platform
} // dido

#pragma once

// Scripted answers for the stand-in clients: a Lua data file named by the
// environment variable DIDO_PLATFORM_ANSWERS, returning one table, e.g.
//
//   return { locale = "de_DE", os_version = "10.0",
//            events = { {at_ms = 200, type = "user_activity", url = "https://game.test/invite/42"} } }
//
// It is read once, as text only (no bytecode), in a private Lua state with no
// libraries, an empty environment and limits on memory and instructions; what
// it returns is copied out and the state closed. Without the file the clients
// answer as a healthy device does.

#include <map>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class Answer
{
public:
	enum Kind
	{
		KIND_NIL,
		KIND_BOOLEAN,
		KIND_NUMBER,
		KIND_STRING,
		KIND_TABLE
	};

	Kind kind = KIND_NIL;
	bool b = false;
	double n = 0;
	std::string s;
	std::map<std::string, Answer> fields; // a table's string keys
	std::vector<Answer> items;           // a table's sequence 1..n

	bool isNil() const { return kind == KIND_NIL; }

	// A field or item; nil when absent.
	const Answer &operator[](const std::string &key) const;
	const Answer &operator[](size_t index) const;

	std::string str(const std::string &fallback = "") const { return kind == KIND_STRING ? s : fallback; }
	double num(double fallback = 0) const { return kind == KIND_NUMBER ? n : fallback; }
	bool flag(bool fallback = false) const { return kind == KIND_BOOLEAN ? b : fallback; }
};

// Reads answer data text. False with the reason when it does not load, runs
// too long or too big, or does not return a table (nil counts as empty).
bool parseAnswers(const std::string &text, Answer &out, std::string &error);

// The answers of this run (read on first use; a file that fails to read is
// logged once and counts as no file).
const Answer &answers();

// The next answer of a list of the client's answers, removed from it; nil once
// the list has run dry (the client then answers as a healthy device does).
Answer takeAnswer(const std::string &client, const std::string &list);

} // platform
} // dido

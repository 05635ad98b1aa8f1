#pragma once

// The app-configuration core the analytics family configures once before
// its clients run: the app's identifiers and keys, which the clients use to
// reach their servers. Never logged beyond their names and lengths.
// Back end: linux/ (read from the property list named by DIDO_APP_CONFIG, a
// file kept out of the repository).

namespace dido
{
namespace platform
{

class AppCore
{
public:
	virtual ~AppCore() {}

	static AppCore &shared();

	virtual void configure() = 0;
};

} // platform
} // dido

/*
 * Makes threads and unnamed channels with plain new, while named channels come from the registry
 * that Channel keeps.
 */
#include "ThreadModule.h"

namespace dido
{
namespace thread
{

LuaThread *ThreadModule::newThread(const std::string &name, Data *code)
{
	return new LuaThread(name, code);
}

Channel *ThreadModule::newChannel()
{
	return new Channel();
}

Channel *ThreadModule::getChannel(const std::string &name)
{
	return Channel::getChannel(name);
}

} // thread
} // dido

#pragma once

#include "common/Module.h"

namespace dido
{
namespace audio
{

// The audio module's interface, as far as the platform layer needs it: the
// audio session pauses and resumes the context around interruptions.
class Audio : public Module
{
public:
	virtual ~Audio() {}

	ModuleType getModuleType() const override { return MODULE_AUDIO; }

	virtual void pauseContext() = 0;
	virtual void resumeContext() = 0;
};

} // audio
} // dido

#include "ModPlugDecoder.h"
#include "common/Exception.h"
#include "common/RecursiveMutex.h"

#include <climits>
#include <cstring>

namespace dido
{
namespace sound
{
namespace lullaby
{

namespace
{

// libmodplug's settings are process-wide and applied at load time: a load
// and the settings it uses must not interleave with another thread's. Never
// destroyed: a Lua thread may still load a module while the process exits.
thread::RecursiveMutex &loadMutex()
{
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

} // anonymous

ModPlugDecoder::ModPlugDecoder(Data *data, const std::string &extension, int bufferSize)
	: Decoder(data, extension, bufferSize)
	, plug(nullptr)
	, duration(-2.0)
{
	memset(&settings, 0, sizeof(settings));
	settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING | MODPLUG_ENABLE_NOISE_REDUCTION;
	settings.mChannels = 2;
	settings.mBits = 16;
	settings.mFrequency = sampleRate;
	settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
	settings.mStereoSeparation = 128;
	settings.mMaxMixChannels = 32;
	// A song that jumps back would otherwise never end; looping is left to
	// whoever plays it (a looping Source rewinds the decoder).
	settings.mLoopCount = 0;

	plug = load();
	if (plug == nullptr)
		throw Exception("Could not load file with ModPlug.");
}

ModPlugDecoder::~ModPlugDecoder()
{
	if (plug != nullptr)
		ModPlug_Unload(plug);
}

ModPlugFile *ModPlugDecoder::load()
{
	// libmodplug takes an int size; a larger file is no tracker module.
	if (data->getSize() > (size_t) INT32_MAX)
		return nullptr;

	ModPlugFile *file = nullptr;
	{
		thread::Lock lock(loadMutex());
		ModPlug_SetSettings(&settings);
		file = ModPlug_Load(data->getData(), (int) data->getSize());
	}
	if (file != nullptr)
		ModPlug_SetMasterVolume(file, 128);
	return file;
}

bool ModPlugDecoder::accepts(const std::string &ext)
{
	static const char *const supported[] = {
		"699", "abc", "amf", "ams", "dbm", "dmf", "dsm", "far", "it", "j2b", "mdl", "med",
		"mid", "mod", "mt2", "mtm", "okt", "pat", "psm", "s3m", "stm", "ult", "umx", "xm",
	};
	for (const char *s : supported)
		if (ext == s)
			return true;
	return false;
}

sound::Decoder *ModPlugDecoder::clone()
{
	return new ModPlugDecoder(data.get(), extension, bufferSize);
}

int ModPlugDecoder::decode()
{
	thread::Lock lock(mutex);

	if (plug == nullptr)
	{
		eof = true;
		return 0;
	}

	int r = ModPlug_Read(plug, buffer, bufferSize);
	if (r == 0)
		eof = true;
	return r;
}

bool ModPlugDecoder::seek(float s)
{
	thread::Lock lock(mutex);

	// Milliseconds as an int: what does not fit is past any module's end.
	double ms = (double) s * 1000.0;
	if (plug == nullptr || !(ms >= 0.0) || ms > (double) INT_MAX)
		return false;
	// libmodplug moves a seek past the song's length to its end, and in a song
	// that jumps back (length 0) to its start: refused, as the other decoders
	// refuse one past their end, so the Source does not count from a place
	// the module never went to. (Its length is walked once and kept.)
	if (ms > getDuration() * 1000.0)
		return false;
	ModPlug_Seek(plug, (int) ms);
	return true;
}

bool ModPlugDecoder::rewind()
{
	thread::Lock lock(mutex);

	// libmodplug has no rewind: the module is loaded again.
	if (plug != nullptr)
		ModPlug_Unload(plug);
	plug = load();
	eof = false;
	return plug != nullptr;
}

bool ModPlugDecoder::isSeekable()
{
	return true;
}

int ModPlugDecoder::getChannels() const
{
	return 2;
}

int ModPlugDecoder::getBitDepth() const
{
	return 16;
}

double ModPlugDecoder::getDuration()
{
	thread::Lock lock(mutex);

	if (duration == -2.0)
	{
		int length = plug != nullptr ? ModPlug_GetLength(plug) : -1;
		duration = length < 0 ? -1.0 : length / 1000.0;
	}
	return duration;
}

} // lullaby
} // sound
} // dido

/*
 * Creates the audio module from the first back end that can be constructed, and converts distance
 * models to and from their script names through one shared table.
 */
#include "Audio.h"
#include "openal/Audio.h"
#include "null/Audio.h"
#include "common/backends.h"

#include <cstdio>

namespace dido
{
namespace audio
{

bool Audio::getConstant(const char *in, DistanceModel &out)
{
	return distanceModels.find(in, out);
}

bool Audio::getConstant(DistanceModel in, const char *&out)
{
	return distanceModels.find(in, out);
}

StringMap<Audio::DistanceModel, Audio::DISTANCE_MAX_ENUM>::Entry Audio::distanceModelEntries[] = {
	{"none", DISTANCE_NONE},
	{"inverse", DISTANCE_INVERSE},
	{"inverseclamped", DISTANCE_INVERSE_CLAMPED},
	{"linear", DISTANCE_LINEAR},
	{"linearclamped", DISTANCE_LINEAR_CLAMPED},
	{"exponent", DISTANCE_EXPONENT},
	{"exponentclamped", DISTANCE_EXPONENT_CLAMPED},
};

StringMap<Audio::DistanceModel, Audio::DISTANCE_MAX_ENUM> Audio::distanceModels(Audio::distanceModelEntries,
	sizeof(Audio::distanceModelEntries) / sizeof(Audio::distanceModelEntries[0]));

namespace
{

// Order is preference: null is tried only after openal has thrown.
const Backend<Audio> backends[] = {
	{"openal", newInstance<openal::Audio, Audio>},
	{"null", newInstance<null::Audio, Audio>},
};

} // anonymous

Audio *Audio::create()
{
	for (const Backend<Audio> &backend : backends)
	{
		try
		{
			// Returning ends the search, so later back ends are never constructed. Only exceptions
			// derived from std::exception move on to the next one.
			return backend.create();
		}
		catch (const std::exception &e)
		{
			// A game without sound still runs; the reason goes to standard output.
			printf("%s\n", e.what());
			fflush(stdout);
		}
	}
	// Reached only when each back end in the table has thrown.
	throw Exception("Could not open any audio module.");
}

} // audio
} // dido

/*
 * Converts source types and position units to and from their names, with one table for each enum
 * serving both directions.
 */
#include "Source.h"

namespace dido
{
namespace audio
{

bool Source::getConstant(const char *in, Type &out)
{
	return types.find(in, out);
}

bool Source::getConstant(Type in, const char *&out)
{
	return types.find(in, out);
}

bool Source::getConstant(const char *in, Unit &out)
{
	return units.find(in, out);
}

bool Source::getConstant(Unit in, const char *&out)
{
	return units.find(in, out);
}

StringMap<Source::Type, Source::TYPE_MAX_ENUM>::Entry Source::typeEntries[] = {
	{"static", TYPE_STATIC},
	{"stream", TYPE_STREAM},
};

// Stays below its entries, since statics in one file are initialised in order of definition. The
// count comes from the array, so a new entry needs no other change here.
StringMap<Source::Type, Source::TYPE_MAX_ENUM> Source::types(Source::typeEntries, sizeof(Source::typeEntries) / sizeof(Source::typeEntries[0]));

StringMap<Source::Unit, Source::UNIT_MAX_ENUM>::Entry Source::unitEntries[] = {
	{"seconds", UNIT_SECONDS},
	{"samples", UNIT_SAMPLES},
};

StringMap<Source::Unit, Source::UNIT_MAX_ENUM> Source::units(Source::unitEntries, sizeof(Source::unitEntries) / sizeof(Source::unitEntries[0]));

} // audio
} // dido

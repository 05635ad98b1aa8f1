// One decoder over arbitrary bytes: it must open or throw a dido::Exception,
// and then decode, seek, rewind and clone without reading outside the bytes.
// Built once per decoder with FUZZ_DECODER naming the class.
#include "modules/filesystem/FileData.h"
#include "modules/sound/lullaby/ModPlugDecoder.h"
#include "modules/sound/lullaby/VorbisDecoder.h"
#include "modules/sound/lullaby/WaveDecoder.h"
#include "common/Exception.h"
#include "common/StrongRef.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace dido;
using namespace dido::sound;

namespace
{

// A bound on the work per input: a few bytes can describe a long sound.
const int MAX_BUFFERS = 64;

size_t drain(Decoder *d)
{
	size_t total = 0;
	for (int i = 0; i < MAX_BUFFERS; i++)
	{
		int n = d->decode();
		if (n <= 0)
			break;
		if (n > d->getSize())
			abort();
		const uint8_t *b = (const uint8_t *) d->getBuffer();
		volatile uint8_t sink = b[0] ^ b[n - 1];
		(void) sink;
		total += (size_t) n;
	}
	return total;
}

} // anonymous

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	StrongRef<filesystem::FileData> fd(new filesystem::FileData(size, "fuzz"), Acquire::NORETAIN);
	if (size > 0)
		memcpy(fd->getData(), bytes, size);

	// An odd buffer size, so reads end inside samples and frames.
	int bufferSize = 1000 + (int) (size % 7);
	try
	{
		StrongRef<Decoder> d(new lullaby::FUZZ_DECODER(fd.get(), "fuzz", bufferSize), Acquire::NORETAIN);
		if (d->getChannels() < 1 || (d->getBitDepth() != 8 && d->getBitDepth() != 16))
			abort();
		volatile double duration = d->getDuration();
		(void) duration;

		drain(d.get());
		d->seek(0.01f);
		drain(d.get());
		d->rewind();
		d->decode();
		StrongRef<Decoder> copy(d->clone(), Acquire::NORETAIN);
		drain(copy.get());
	}
	catch (const Exception &)
	{
	}
	return 0;
}

#pragma once

#include "modules/sound/Decoder.h"
#include "common/Data.h"
#include "common/StrongRef.h"

#include <string>

namespace dido
{
namespace sound
{
namespace lullaby
{

// What the four decoders share: the encoded bytes (read in place, never
// copied), the extension they were chosen for, and the output buffer.
class Decoder : public sound::Decoder
{
public:
	// A buffer size below 1 is refused: such a decoder could never make progress.
	Decoder(Data *data, const std::string &extension, int bufferSize);
	virtual ~Decoder();

	int getSize() const override;
	void *getBuffer() const override;
	int getSampleRate() const override;
	bool isFinished() override;

	// Grows a buffer smaller than one frame to one frame, once the stream's
	// format is known: the decoders write whole frames only, and would
	// otherwise decode nothing and report the sound empty.
	void fitFrame();

protected:
	StrongRef<Data> data;
	std::string extension;
	int bufferSize;
	int sampleRate;
	char *buffer;
	bool eof;
};

} // lullaby
} // sound
} // dido

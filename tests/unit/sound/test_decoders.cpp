// Every decoder over the fixtures: draining, end of stream, rewind, seek,
// clone, a shared decoder on two threads, and the WAV reader's own formats.
#include "sound_fixture.h"
#include "modules/sound/SoundData.h"
#include "modules/sound/lullaby/Sound.h"
#include "modules/sound/lullaby/ModPlugDecoder.h"
#include "modules/sound/lullaby/VorbisDecoder.h"
#include "modules/sound/lullaby/CoreAudioDecoder.h"
#include "modules/sound/lullaby/WaveDecoder.h"
#include "common/Exception.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

using namespace dido;
using namespace dido::sound;
using sound_test::fixture;

namespace
{

typedef std::function<Decoder *(Data *, const std::string &, int)> Make;

struct Case
{
	const char *name;
	const char *file;
	Make make;
	// Whether a seek lands on the frame asked for (give or take the
	// truncation of seconds to frames) and output repeats exactly.
	// libmodplug's seek is coarse, and its mixer keeps filter state across
	// every module, so a second module's output differs a little.
	bool exact;
};

template <typename T>
Make make()
{
	return [](Data *d, const std::string &ext, int size) { return new T(d, ext, size); };
}

const std::vector<Case> &cases()
{
	static const std::vector<Case> all = {
		{"modplug", "ending.mod", make<lullaby::ModPlugDecoder>(), false},
		{"vorbis", "tone.ogg", make<lullaby::VorbisDecoder>(), true},
		// A sound shorter than its picture: its one data page comes after picture pages.
		{"vorbis beside a picture", "../video/av-short.ogv", make<lullaby::VorbisDecoder>(), true},
		{"platform wav", "stereo.wav", make<lullaby::CoreAudioDecoder>(), true},
		{"platform mp3", "tone.mp3", make<lullaby::CoreAudioDecoder>(), false},
		{"platform flac", "tone.flac", make<lullaby::CoreAudioDecoder>(), true},
		{"platform 8-bit", "tone-u8.wav", make<lullaby::CoreAudioDecoder>(), true},
		{"wave 16-bit stereo", "stereo.wav", make<lullaby::WaveDecoder>(), true},
		{"wave 8-bit", "tone-u8.wav", make<lullaby::WaveDecoder>(), true},
		{"wave 24-bit", "tone-s24.wav", make<lullaby::WaveDecoder>(), true},
		{"wave float", "tone-f64.wav", make<lullaby::WaveDecoder>(), true},
	};
	return all;
}

std::string ext(const char *file)
{
	std::string f(file);
	return f.substr(f.rfind('.') + 1);
}

std::string drain(Decoder *d)
{
	std::string out;
	for (int n = d->decode(); n > 0; n = d->decode())
		out.append((const char *) d->getBuffer(), (size_t) n);
	return out;
}

// Byte strings compared without printing them: sizes and the first difference.
::testing::AssertionResult sameBytes(const std::string &got, const std::string &want)
{
	if (got == want)
		return ::testing::AssertionSuccess();
	size_t i = 0;
	while (i < got.size() && i < want.size() && got[i] == want[i])
		i++;
	return ::testing::AssertionFailure() << got.size() << " bytes against " << want.size() << ", first difference at " << i;
}

int frameBytes(Decoder *d)
{
	return d->getChannels() * d->getBitDepth() / 8;
}

} // anonymous

TEST(Decoders, DrainEndRewindSeekAndClone)
{
	for (const Case &c : cases())
	{
		SCOPED_TRACE(c.name);
		auto fd = fixture(c.file);
		StrongRef<Decoder> d(c.make(fd.get(), ext(c.file), 4096), Acquire::NORETAIN);

		EXPECT_FALSE(d->isFinished());
		EXPECT_TRUE(d->isSeekable());
		std::string full = drain(d.get());
		ASSERT_GT(full.size(), 0u);
		EXPECT_EQ(full.size() % (size_t) frameBytes(d.get()), 0u);

		// A buffer that ends inside a frame gets whole frames, and the same sound.
		StrongRef<Decoder> odd(c.make(fd.get(), ext(c.file), 4099), Acquire::NORETAIN);
		std::string oddFull;
		for (int n = odd->decode(); n > 0; n = odd->decode())
		{
			EXPECT_EQ(n % frameBytes(odd.get()), 0);
			oddFull.append((const char *) odd->getBuffer(), (size_t) n);
		}
		if (c.exact)
		{
			EXPECT_TRUE(sameBytes(oddFull, full));
		}

		// The end stays the end until a rewind.
		EXPECT_TRUE(d->isFinished());
		EXPECT_EQ(d->decode(), 0);
		EXPECT_TRUE(d->isFinished());
		EXPECT_TRUE(d->rewind());
		EXPECT_FALSE(d->isFinished());
		EXPECT_TRUE(sameBytes(drain(d.get()), full));

		// A clone starts at the beginning wherever its original is.
		d->rewind();
		ASSERT_GT(d->decode(), 0);
		StrongRef<Decoder> copy(d->clone(), Acquire::NORETAIN);
		EXPECT_EQ(copy->getSampleRate(), d->getSampleRate());
		EXPECT_EQ(copy->getChannels(), d->getChannels());
		EXPECT_EQ(copy->getSize(), 4096);
		std::string copied = drain(copy.get());
		if (c.exact)
		{
			EXPECT_TRUE(sameBytes(copied, full));
		}
		else
			EXPECT_EQ(copied.size(), full.size());

		// Half way: the rest of the sound, exactly where frames are exact.
		size_t frames = full.size() / (size_t) frameBytes(d.get());
		float half = (float) (frames / 2) / (float) d->getSampleRate();
		EXPECT_TRUE(d->seek(half));
		std::string rest = drain(d.get());
		size_t expected = full.size() - (frames / 2) * (size_t) frameBytes(d.get());
		if (c.exact)
		{
			EXPECT_LE(rest.size() - expected, (size_t) frameBytes(d.get()));
			EXPECT_TRUE(sameBytes(rest, full.substr(full.size() - rest.size())));
		}
		else
			EXPECT_NEAR((double) rest.size(), (double) expected, 0.05 * full.size());

		// Seeking back to the start clears the end (the tracker decoder's
		// seek leaves it, its rewind clears it).
		EXPECT_TRUE(d->seek(0));
		EXPECT_EQ(d->isFinished(), c.file == std::string("ending.mod"));
		if (c.exact)
		{
			EXPECT_TRUE(sameBytes(drain(d.get()), full));
		}
	}
}

// A streaming Source counts its position from the seconds it asked for, so a
// place before the start, or no number at all, is refused by every decoder;
// so is one past a tracker song's length, which libmodplug would move.
TEST(Decoders, SeeksOutsideTheSoundAreRefused)
{
	for (const Case &c : cases())
	{
		SCOPED_TRACE(c.name);
		auto fd = fixture(c.file);
		StrongRef<Decoder> d(c.make(fd.get(), ext(c.file), 4096), Acquire::NORETAIN);
		for (float s : {-1.0f, -1e-7f, -INFINITY, NAN, INFINITY, 1e9f})
			EXPECT_FALSE(d->seek(s)) << s;
		EXPECT_TRUE(d->seek(0.0f));
	}
}

TEST(Decoders, SoundDataTakesOnlyWhatIsLeft)
{
	for (const Case &c : cases())
	{
		SCOPED_TRACE(c.name);
		auto fd = fixture(c.file);
		StrongRef<Decoder> d(c.make(fd.get(), ext(c.file), 4096), Acquire::NORETAIN);
		std::string full = drain(d.get());
		d->rewind();
		int first = d->decode();
		ASSERT_GT(first, 0);

		StrongRef<SoundData> sd(new SoundData(d.get()), Acquire::NORETAIN);
		EXPECT_TRUE(sameBytes(std::string((const char *) sd->getData(), sd->getSize()), full.substr((size_t) first)));
		EXPECT_EQ(sd->getChannels(), d->getChannels());
		EXPECT_EQ(sd->getBitDepth(), d->getBitDepth());
		EXPECT_EQ(sd->getSampleRate(), d->getSampleRate());
	}
}

TEST(Decoders, OneDecoderSharedByTwoThreadsLosesNothing)
{
	for (const Case &c : cases())
	{
		SCOPED_TRACE(c.name);
		auto fd = fixture(c.file);
		StrongRef<Decoder> d(c.make(fd.get(), ext(c.file), 1024), Acquire::NORETAIN);
		size_t total = drain(d.get()).size();
		d->rewind();

		// Each decode hands out its own part of the stream: the parts add up.
		std::atomic<size_t> seen(0);
		auto worker = [&]() {
			for (;;)
			{
				int n = d->decode();
				if (n <= 0)
					break;
				seen += (size_t) n;
			}
		};
		std::thread a(worker), b(worker);
		a.join();
		b.join();
		EXPECT_EQ(seen.load(), total);
	}
}

TEST(Decoders, BufferSizeBelowOneIsRefused)
{
	auto fd = fixture("tone.ogg");
	for (int size : {0, -1, -16384})
	{
		try
		{
			lullaby::VorbisDecoder d(fd.get(), "ogg", size);
			ADD_FAILURE() << size << " accepted";
		}
		catch (const Exception &e)
		{
			EXPECT_EQ(std::string(e.what()), "Invalid decoder buffer size: " + std::to_string(size) + " (must be at least 1 byte).");
		}
	}
}

TEST(Decoders, ModuleThatJumpsBackEnds)
{
	auto fd = fixture("loop.mod");
	lullaby::ModPlugDecoder d(fd.get(), "mod", 16384);
	size_t total = 0;
	for (int i = 0; i < 10000 && !d.isFinished(); i++)
		total += (size_t) d.decode();
	EXPECT_TRUE(d.isFinished());
	EXPECT_LT(total, (size_t) 30 * 44100 * 4);
}

TEST(Decoders, ChosenByLowerCasedExtension)
{
	lullaby::Sound sound;
	struct Pick
	{
		const char *name;
		const char *fixture;
		const std::type_info &type;
	};
	const Pick picks[] = {
		{"song.MOD", "ending.mod", typeid(lullaby::ModPlugDecoder)},
		{"tone.OGG", "tone.ogg", typeid(lullaby::VorbisDecoder)},
		{"tone.oga", "tone.ogg", typeid(lullaby::VorbisDecoder)},
		{"tone.mp3", "tone.mp3", typeid(lullaby::CoreAudioDecoder)},
		{"tone.Wav", "stereo.wav", typeid(lullaby::CoreAudioDecoder)},
		{"tone.caf", "tone.caf", typeid(lullaby::CoreAudioDecoder)},
	};
	for (const Pick &p : picks)
	{
		SCOPED_TRACE(p.name);
		auto fd = sound_test::fileData(sound_test::readFile(sound_test::fixturePath(p.fixture)), p.name);
		StrongRef<Decoder> d(sound.newDecoder(fd.get(), 4096), Acquire::NORETAIN);
		ASSERT_TRUE(d);
		EXPECT_EQ(typeid(*d.get()), p.type);
	}
	for (const char *name : {"tone.raw", "tone.w64", "tone", "tone.", "tone.wav.txt"})
	{
		auto fd = sound_test::fileData("RIFF", name);
		EXPECT_EQ(sound.newDecoder(fd.get(), 4096), nullptr) << name;
	}
}

TEST(WaveDecoder, FormatsAndRefusals)
{
	// Every depth decodes to the 16-bit tone within a step of rounding.
	auto reference = fixture("tone-s16.wav");
	lullaby::WaveDecoder s16(reference.get(), "wav", 1 << 16);
	std::string want = drain(&s16);
	for (const char *file : {"tone-s24.wav", "tone-s24-plain.wav", "tone-s32.wav", "tone-f32.wav", "tone-f64.wav"})
	{
		SCOPED_TRACE(file);
		auto fd = fixture(file);
		lullaby::WaveDecoder d(fd.get(), "wav", 1 << 16);
		EXPECT_EQ(d.getBitDepth(), 16);
		EXPECT_DOUBLE_EQ(d.getDuration(), 5512.0 / 22050.0);
		std::string got = drain(&d);
		ASSERT_EQ(got.size(), want.size());
		int worst = 0;
		for (size_t i = 0; i < got.size(); i += 2)
		{
			int16_t a, b;
			memcpy(&a, got.data() + i, 2);
			memcpy(&b, want.data() + i, 2);
			worst = std::max(worst, std::abs(a - b));
		}
		EXPECT_LE(worst, 2);
	}

	// 8-bit data comes out as it is stored.
	std::string u8 = sound_test::readFile(sound_test::fixturePath("tone-u8.wav"));
	auto fd = sound_test::fileData(u8, "tone-u8.wav");
	lullaby::WaveDecoder d8(fd.get(), "wav", 1000);
	EXPECT_EQ(d8.getBitDepth(), 8);
	EXPECT_TRUE(sameBytes(drain(&d8), u8.substr(u8.find("data") + 8, 5512)));

	struct Refusal
	{
		const char *file;
		const char *message;
	};
	for (const Refusal &r : {Refusal{"three.wav", "Multichannel audio not supported"}, Refusal{"six.wav", "Multichannel audio not supported"},
			 Refusal{"truncated.wav", "Could not open WAVE"}, Refusal{"random.wav", "Could not open WAVE"}, Refusal{"tone.ogg", "Could not open WAVE"}})
	{
		auto bad = fixture(r.file);
		try
		{
			lullaby::WaveDecoder d(bad.get(), "wav", 4096);
			ADD_FAILURE() << r.file << " accepted";
		}
		catch (const Exception &e)
		{
			EXPECT_EQ(std::string(e.what()), r.message) << r.file;
		}
	}
}

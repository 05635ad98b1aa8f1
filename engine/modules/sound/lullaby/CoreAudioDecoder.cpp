/*
 * Decodes through ExtAudioFile, which fetches the encoded bytes from memory by way of readFunc and
 * getSizeFunc and converts them to the packed PCM described in outputInfo. The constructor opens
 * the file, reads its format into inputInfo and sets the output format; decode, seek, rewind and
 * getDuration then work on that one handle under the mutex. decode raises eof, and a successful
 * seek or rewind clears it. The callbacks use the Data object directly, so it has to outlive the
 * handles.
 */
#include "CoreAudioDecoder.h"
#include "common/Exception.h"

#include <cstring>
#include <vector>

namespace dido
{
namespace sound
{
namespace lullaby
{

namespace
{

// A position below zero, or at or beyond the end, yields no bytes and a position error. Near the
// end the count is cut: with 100 bytes left, a request for 4096 copies 100 and still returns
// noErr.
OSStatus readFunc(void *client, SInt64 position, UInt32 requestCount, void *buffer, UInt32 *actualCount)
{
	auto *data = (Data *) client;
	SInt64 size = (SInt64) data->getSize();
	SInt64 available = position >= 0 && position <= size ? size - position : 0;
	if (available < 1)
	{
		*actualCount = 0;
		return kAudioFilePositionError;
	}
	UInt32 count = available < (SInt64) requestCount ? (UInt32) available : requestCount;
	memcpy(buffer, (const char *) data->getData() + position, count);
	*actualCount = count;
	return noErr;
}

SInt64 getSizeFunc(void *client)
{
	return (SInt64) ((Data *) client)->getSize();
}

// A frame index from seconds, or -1 when it has none.
SInt64 frameAt(double seconds, double rate)
{
	double frame = seconds * rate;
	// Negated so that NaN fails it too. The upper bound keeps the cast inside SInt64, which ends
	// near 9.22e18. 1.5 seconds at 44100 Hz gives frame 66150.
	if (!(frame >= 0.0) || frame >= 9.2e18)
		return -1;
	return (SInt64) frame;
}

} // anonymous

CoreAudioDecoder::CoreAudioDecoder(Data *data, const std::string &extension, int bufferSize)
	: Decoder(data, extension, bufferSize)
	, audioFile(nullptr)
	, extAudioFile(nullptr)
	, duration(-2.0)
{
	memset(&inputInfo, 0, sizeof(inputInfo));
	memset(&outputInfo, 0, sizeof(outputInfo));

	try
	{
		// The MP3 type is a hint to the service, passed whatever the extension is.
		OSStatus err = AudioFileOpenWithCallbacks(data, readFunc, nullptr, getSizeFunc, nullptr, kAudioFileMP3Type, &audioFile);
		if (err == noErr)
			err = ExtAudioFileWrapAudioFileID(audioFile, false, &extAudioFile);
		if (err != noErr)
			throw Exception("Could not open audio file for decoding.");

		UInt32 size = sizeof(inputInfo);
		err = ExtAudioFileGetProperty(extAudioFile, kExtAudioFileProperty_FileDataFormat, &size, &inputInfo);
		if (err != noErr)
			throw Exception("Could not determine file format.");

		// An 8-bit source stays 8-bit; the rest become 16-bit, including compressed formats, which
		// report 0 bits per channel. 16-bit stereo then has 4 bytes per frame.
		UInt32 bytes = inputInfo.mBitsPerChannel == 8 ? 1 : 2;
		outputInfo.mSampleRate = inputInfo.mSampleRate;
		outputInfo.mChannelsPerFrame = inputInfo.mChannelsPerFrame;
		outputInfo.mFormatID = kAudioFormatLinearPCM;
		outputInfo.mFramesPerPacket = 1;
		outputInfo.mBitsPerChannel = bytes * 8;
		outputInfo.mBytesPerFrame = inputInfo.mChannelsPerFrame * bytes;
		outputInfo.mBytesPerPacket = outputInfo.mBytesPerFrame;
		if (bytes == 1)
			outputInfo.mFormatFlags = kAudioFormatFlagIsPacked;
		else
			outputInfo.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;

		err = ExtAudioFileSetProperty(extAudioFile, kExtAudioFileProperty_ClientDataFormat, sizeof(outputInfo), &outputInfo);
		if (err != noErr)
			throw Exception("Could not set decoder properties.");
	}
	catch (const std::exception &)
	{
		// The destructor does not run for an object whose constructor throws, so the call is
		// needed here as well.
		closeAudioFile();
		throw;
	}

	sampleRate = (int) outputInfo.mSampleRate;
}

CoreAudioDecoder::~CoreAudioDecoder()
{
	closeAudioFile();
}

void CoreAudioDecoder::closeAudioFile()
{
	if (extAudioFile != nullptr)
		ExtAudioFileDispose(extAudioFile);
	else if (audioFile != nullptr)
		AudioFileClose(audioFile);
	extAudioFile = nullptr;
	audioFile = nullptr;
}

// Asks the service for its readable types, then looks for ext in each type's extension list. The
// comparison is case-sensitive, so newDecoder lowers the extension beforehand.
bool CoreAudioDecoder::accepts(const std::string &ext)
{
	if (ext.empty())
		return false;

	UInt32 size = 0;
	if (AudioFileGetGlobalInfoSize(kAudioFileGlobalInfo_ReadableTypes, 0, nullptr, &size) != noErr)
		return false;

	std::vector<UInt32> types(size / sizeof(UInt32));
	if (types.empty() || AudioFileGetGlobalInfo(kAudioFileGlobalInfo_ReadableTypes, 0, nullptr, &size, types.data()) != noErr)
		return false;
	types.resize(size / sizeof(UInt32));

	CFStringRef extension = CFStringCreateWithCString(kCFAllocatorDefault, ext.c_str(), kCFStringEncodingUTF8);
	if (extension == nullptr)
		return false;

	bool found = false;
	for (UInt32 type : types)
	{
		CFArrayRef extensions = nullptr;
		UInt32 arraySize = sizeof(extensions);
		if (AudioFileGetGlobalInfo(kAudioFileGlobalInfo_ExtensionsForType, sizeof(type), &type, &arraySize, &extensions) != noErr)
			continue;

		CFIndex count = CFArrayGetCount(extensions);
		for (CFIndex i = 0; i < count && !found; i++)
		{
			CFStringRef value = (CFStringRef) CFArrayGetValueAtIndex(extensions, i);
			found = value != nullptr && CFStringCompare(extension, value, 0) == kCFCompareEqualTo;
		}
		// The query hands the array over to its caller, so each pass releases its own; value is
		// only borrowed from it.
		CFRelease(extensions);
		if (found)
			break;
	}

	CFRelease(extension);
	return found;
}

sound::Decoder *CoreAudioDecoder::clone()
{
	return new CoreAudioDecoder(data.get(), extension, bufferSize);
}

int CoreAudioDecoder::decode()
{
	thread::Lock lock(mutex);

	UInt32 frameBytes = outputInfo.mBytesPerFrame;
	int size = 0;

	while (bufferSize - size >= (int) frameBytes)
	{
		AudioBufferList list;
		list.mNumberBuffers = 1;
		list.mBuffers[0].mNumberChannels = outputInfo.mChannelsPerFrame;
		list.mBuffers[0].mDataByteSize = (UInt32) (bufferSize - size);
		list.mBuffers[0].mData = buffer + size;

		// frames goes in as the room left and comes back as the number read. With 4098 bytes and
		// 4-byte frames, 1024 frames take 4096, and the 2 spare bytes end the loop.
		UInt32 frames = (UInt32) (bufferSize - size) / frameBytes;
		if (ExtAudioFileRead(extAudioFile, &frames, &list) != noErr)
			break;
		// A short last buffer is returned with eof already set, so isFinished can be true while
		// decode has just delivered bytes.
		if (frames == 0)
		{
			eof = true;
			break;
		}
		size += (int) (frames * frameBytes);
	}

	// A buffer that holds no whole frame can never decode: report the end.
	if (bufferSize < (int) frameBytes)
		eof = true;

	return size;
}

bool CoreAudioDecoder::seek(float s)
{
	thread::Lock lock(mutex);

	// Negative and NaN times become -1 and are refused before the handle is touched, leaving
	// position and eof as they were.
	SInt64 frame = frameAt(s, inputInfo.mSampleRate);
	if (frame >= 0 && ExtAudioFileSeek(extAudioFile, frame) == noErr)
	{
		eof = false;
		return true;
	}
	return false;
}

bool CoreAudioDecoder::rewind()
{
	thread::Lock lock(mutex);

	if (ExtAudioFileSeek(extAudioFile, 0) == noErr)
	{
		eof = false;
		return true;
	}
	return false;
}

bool CoreAudioDecoder::isSeekable()
{
	return true;
}

int CoreAudioDecoder::getChannels() const
{
	return (int) outputInfo.mChannelsPerFrame;
}

int CoreAudioDecoder::getBitDepth() const
{
	return (int) outputInfo.mBitsPerChannel;
}

double CoreAudioDecoder::getDuration()
{
	thread::Lock lock(mutex);

	// -2 means not asked yet, -1 that the length is unknown; both a length and a failure are kept,
	// so the service is queried once.
	if (duration == -2.0)
	{
		SInt64 frames = 0;
		UInt32 size = sizeof(frames);
		if (ExtAudioFileGetProperty(extAudioFile, kExtAudioFileProperty_FileLengthFrames, &size, &frames) != noErr || sampleRate <= 0)
			duration = -1.0;
		else
			duration = (double) frames / (double) sampleRate;
	}
	return duration;
}

} // lullaby
} // sound
} // dido

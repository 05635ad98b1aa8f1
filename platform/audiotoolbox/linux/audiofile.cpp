// The audio file services over libsndfile: the client's read and size
// callbacks become libsndfile's virtual I/O, and only the types of a fixed
// table are read (never header-less raw data, which would take any bytes).
#include "audiotoolbox/audiofile.h"

#include <sndfile.h>

#include <cstring>
#include <new>
#include <vector>

// The state behind an AudioFileID, and also the user pointer libsndfile hands to the vio
// functions. It must stay at one address until sf_close, so it lives on the heap.
struct OpaqueAudioFileID
{
	void *client;
	AudioFile_ReadProc read;
	AudioFile_GetSizeProc getSize;
	// The byte offset of the next read. The client's callback has no position, so vioSeek and
	// vioRead keep it here.
	SInt64 position;
	SNDFILE *sndfile;
	SF_INFO info;
};

struct OpaqueExtAudioFile
{
	AudioFileID file;
	// All zero until a format has been accepted; clientSet tells the two states apart and guards
	// the division by the frame size in ExtAudioFileRead.
	AudioStreamBasicDescription client;
	bool clientSet;
	// Working buffers for conversion, kept between reads so that equal-sized reads need no new
	// allocation.
	std::vector<short> scratch;
	std::vector<float> floats;
};

namespace
{

// Unused majors are 0, and the extensions end with a null pointer, so at most three fit.
struct ReadableType
{
	AudioFileTypeID type;
	int majors[2];
	const char *extensions[4];
};

// libsndfile names WAVE files with an extensible header apart, and reads
// AIFF and AIFC as one major format.
const ReadableType readableTypes[] = {
	{kAudioFileWAVEType, {SF_FORMAT_WAV, SF_FORMAT_WAVEX}, {"wav", "wave", nullptr}},
	{kAudioFileAIFFType, {SF_FORMAT_AIFF, 0}, {"aif", "aiff", nullptr}},
	{kAudioFileAIFCType, {SF_FORMAT_AIFF, 0}, {"aifc", nullptr}},
	{kAudioFileCAFType, {SF_FORMAT_CAF, 0}, {"caf", nullptr}},
	{kAudioFileNextType, {SF_FORMAT_AU, 0}, {"au", "snd", nullptr}},
	{kAudioFileFLACType, {SF_FORMAT_FLAC, 0}, {"flac", nullptr}},
	{kAudioFileMP3Type, {SF_FORMAT_MPEG, 0}, {"mp3", "mpeg", "mpa", nullptr}},
};

const ReadableType *findType(AudioFileTypeID type)
{
	for (const ReadableType &t : readableTypes)
		if (t.type == type)
			return &t;
	return nullptr;
}

// Skips the 0 entries, which only fill an unused slot and must not match a format.
bool readableMajor(int major)
{
	for (const ReadableType &t : readableTypes)
		for (int m : t.majors)
			if (m != 0 && m == major)
				return true;
	return false;
}

// Asks the client each time instead of storing the size. A negative answer counts as an empty
// file.
sf_count_t vioLength(void *user)
{
	auto *f = (OpaqueAudioFileID *) user;
	SInt64 size = f->getSize(f->client);
	return size < 0 ? 0 : size;
}

sf_count_t vioSeek(sf_count_t offset, int whence, void *user)
{
	auto *f = (OpaqueAudioFileID *) user;
	sf_count_t size = vioLength(user);
	sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : size;
	// Kept inside the bytes, without overflow for any offset.
	sf_count_t pos;
	// Compares before adding, so the sum is never formed when it would go out of range. With 100
	// bytes and a position of 90, an offset of 20 is more than the 10 left and gives 100; an
	// offset of -95 is below -90 and gives 0.
	if (offset > 0 && offset > size - base)
		pos = size;
	else if (offset < 0 && offset < -base)
		pos = 0;
	else
		pos = base + offset;
	f->position = pos;
	return pos;
}

sf_count_t vioRead(void *ptr, sf_count_t count, void *user)
{
	auto *f = (OpaqueAudioFileID *) user;
	sf_count_t done = 0;
	// The client may deliver less than requested, so reading goes on until the count is met, an
	// error comes or nothing more arrives.
	while (count > 0)
	{
		// libsndfile counts in 64 bits and the callback in 32, so a large read is split into
		// pieces of at most 0x40000000 bytes.
		UInt32 request = count > 0x40000000 ? 0x40000000 : (UInt32) count;
		UInt32 actual = 0;
		OSStatus status = f->read(f->client, f->position, request, (char *) ptr + done, &actual);
		// A callback that reports more than was requested must not push the position too far or
		// make count negative.
		if (actual > request)
			actual = request;
		f->position += actual;
		done += actual;
		count -= actual;
		// Tested after the counting, so bytes delivered along with an error still belong to the
		// result.
		if (status != noErr || actual == 0)
			break;
	}
	return done;
}

// Fills the write slot of the I/O table. Files are opened with SFM_READ, so nothing is accepted.
sf_count_t vioWrite(const void *, sf_count_t, void *)
{
	return 0;
}

sf_count_t vioTell(void *user)
{
	return ((OpaqueAudioFileID *) user)->position;
}

// Bits per sample for subtypes of a fixed width. Others, such as MPEG layers, give 0.
UInt32 bitsOf(int subtype)
{
	switch (subtype)
	{
	case SF_FORMAT_PCM_S8:
	case SF_FORMAT_PCM_U8:
		return 8;
	case SF_FORMAT_PCM_16:
		return 16;
	case SF_FORMAT_PCM_24:
		return 24;
	case SF_FORMAT_PCM_32:
	case SF_FORMAT_FLOAT:
		return 32;
	case SF_FORMAT_DOUBLE:
		return 64;
	default:
		return 0;
	}
}

} // anonymous

extern "C" {

// The size for ReadableTypes follows the table: seven types of 4 bytes make 28. For extensions it
// is the size of one array reference, not of the strings.
OSStatus AudioFileGetGlobalInfoSize(AudioFilePropertyID id, UInt32 specSize, void *spec, UInt32 *outDataSize)
{
	if (outDataSize == nullptr)
		return kAudio_ParamError;
	switch (id)
	{
	case kAudioFileGlobalInfo_ReadableTypes:
		*outDataSize = (UInt32) (sizeof(readableTypes) / sizeof(readableTypes[0]) * sizeof(AudioFileTypeID));
		return noErr;
	case kAudioFileGlobalInfo_ExtensionsForType:
		if (specSize != sizeof(AudioFileTypeID) || spec == nullptr)
			return kAudioFileBadPropertySizeError;
		if (findType(*(AudioFileTypeID *) spec) == nullptr)
			return kAudioFileUnsupportedFileTypeError;
		*outDataSize = sizeof(CFArrayRef);
		return noErr;
	default:
		return kAudioFileUnsupportedPropertyError;
	}
}

OSStatus AudioFileGetGlobalInfo(AudioFilePropertyID id, UInt32 specSize, void *spec, UInt32 *ioDataSize, void *out)
{
	if (ioDataSize == nullptr || out == nullptr)
		return kAudio_ParamError;
	switch (id)
	{
	case kAudioFileGlobalInfo_ReadableTypes:
	{
		UInt32 n = 0;
		auto *types = (AudioFileTypeID *) out;
		for (const ReadableType &t : readableTypes)
		{
			// Writes only whole entries that fit. A buffer for three types gets the first three,
			// and ioDataSize then says how much was filled.
			if ((n + 1) * sizeof(AudioFileTypeID) > *ioDataSize)
				break;
			types[n++] = t.type;
		}
		*ioDataSize = n * (UInt32) sizeof(AudioFileTypeID);
		return noErr;
	}
	case kAudioFileGlobalInfo_ExtensionsForType:
	{
		if (specSize != sizeof(AudioFileTypeID) || spec == nullptr)
			return kAudioFileBadPropertySizeError;
		if (*ioDataSize < sizeof(CFArrayRef))
			return kAudioFileBadPropertySizeError;
		const ReadableType *t = findType(*(AudioFileTypeID *) spec);
		if (t == nullptr)
			return kAudioFileUnsupportedFileTypeError;

		// Large enough for any row, since extensions has four slots including its closing null.
		const void *strings[4];
		CFIndex n = 0;
		for (const char *ext : t->extensions)
		{
			if (ext == nullptr)
				break;
			strings[n++] = CFStringCreateWithCString(kCFAllocatorDefault, ext, kCFStringEncodingUTF8);
		}
		CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, strings, n, nullptr);
		for (CFIndex i = 0; i < n; i++)
			CFRelease(strings[i]);
		*(CFArrayRef *) out = array;
		*ioDataSize = sizeof(CFArrayRef);
		return noErr;
	}
	default:
		return kAudioFileUnsupportedPropertyError;
	}
}

OSStatus AudioFileOpenWithCallbacks(void *client, AudioFile_ReadProc readFunc, AudioFile_WriteProc,
	AudioFile_GetSizeProc getSizeFunc, AudioFile_SetSizeProc, AudioFileTypeID, AudioFileID *outFile)
{
	if (outFile == nullptr || readFunc == nullptr || getSizeFunc == nullptr)
		return kAudio_ParamError;
	*outFile = nullptr;

	auto *f = new (std::nothrow) OpaqueAudioFileID();
	if (f == nullptr)
		return kAudioFileUnspecifiedError;
	f->client = client;
	f->read = readFunc;
	f->getSize = getSizeFunc;
	f->position = 0;
	// libsndfile expects the format field to be 0 when it opens a file for reading and is to work
	// out the format itself.
	memset(&f->info, 0, sizeof(f->info));

	// The type hint is only a hint: the content decides, as on the device.
	SF_VIRTUAL_IO vio = {vioLength, vioSeek, vioRead, vioWrite, vioTell};
	// The object must be filled in by now, because libsndfile calls the vio functions during the
	// open to read the header. It copies the vio table, so a local one will do.
	f->sndfile = sf_open_virtual(&vio, SFM_READ, &f->info, f);
	if (f->sndfile == nullptr)
	{
		delete f;
		return kAudioFileInvalidFileError;
	}

	// libsndfile can open more types than the table lists, so the detected one is checked again.
	// Refusing channel counts and rates below 1 here lets later code rely on a frame of at least
	// one sample.
	if (!readableMajor(f->info.format & SF_FORMAT_TYPEMASK) || f->info.channels < 1 || f->info.samplerate < 1)
	{
		sf_close(f->sndfile);
		delete f;
		return kAudioFileUnsupportedFileTypeError;
	}

	*outFile = f;
	return noErr;
}

OSStatus AudioFileClose(AudioFileID file)
{
	if (file == nullptr)
		return kAudio_ParamError;
	// The libsndfile handle goes first, since it still holds a pointer to this object.
	sf_close(file->sndfile);
	delete file;
	return noErr;
}

// Ownership of the file passes to the wrapper only on success; after an error the caller still has
// to close the ID.
OSStatus ExtAudioFileWrapAudioFileID(AudioFileID file, Boolean forWriting, ExtAudioFileRef *out)
{
	if (out == nullptr || file == nullptr)
		return kAudio_ParamError;
	*out = nullptr;
	if (forWriting)
		return kAudioFileUnsupportedPropertyError;
	auto *ext = new (std::nothrow) OpaqueExtAudioFile();
	if (ext == nullptr)
		return kAudioFileUnspecifiedError;
	ext->file = file;
	memset(&ext->client, 0, sizeof(ext->client));
	ext->clientSet = false;
	*out = ext;
	return noErr;
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef ext, ExtAudioFilePropertyID id, UInt32 *ioSize, void *out)
{
	if (ext == nullptr || ioSize == nullptr || out == nullptr)
		return kAudio_ParamError;
	const SF_INFO &info = ext->file->info;

	switch (id)
	{
	case kExtAudioFileProperty_FileDataFormat:
	{
		if (*ioSize < sizeof(AudioStreamBasicDescription))
			return kAudioFileBadPropertySizeError;
		// Built in a local and copied out whole, so out needs no particular alignment and the
		// fields not set below are 0.
		AudioStreamBasicDescription d;
		memset(&d, 0, sizeof(d));
		int major = info.format & SF_FORMAT_TYPEMASK;
		int subtype = info.format & SF_FORMAT_SUBMASK;
		d.mSampleRate = info.samplerate;
		d.mChannelsPerFrame = (UInt32) info.channels;
		// This is the width stored in the file, which may be 24 or more, while a client can only
		// ask for 8 or 16.
		d.mBitsPerChannel = bitsOf(subtype);
		d.mFramesPerPacket = 1;
		// The compressed formats carry only an ID, rate, channels and width; their byte sizes and
		// flags stay 0.
		if (major == SF_FORMAT_FLAC)
			d.mFormatID = kAudioFormatFLAC;
		else if (major == SF_FORMAT_MPEG)
			d.mFormatID = kAudioFormatMPEGLayer3;
		else
		{
			d.mFormatID = kAudioFormatLinearPCM;
			d.mFormatFlags = kAudioFormatFlagIsPacked
				| (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE ? kAudioFormatFlagIsFloat
					: subtype == SF_FORMAT_PCM_U8 ? 0 : kAudioFormatFlagIsSignedInteger);
			// A stereo 24-bit file gives 2 * (24 / 8) = 6 bytes.
			d.mBytesPerFrame = d.mChannelsPerFrame * (d.mBitsPerChannel / 8);
			d.mBytesPerPacket = d.mBytesPerFrame;
		}
		memcpy(out, &d, sizeof(d));
		*ioSize = sizeof(d);
		return noErr;
	}
	case kExtAudioFileProperty_ClientDataFormat:
		if (*ioSize < sizeof(AudioStreamBasicDescription))
			return kAudioFileBadPropertySizeError;
		memcpy(out, &ext->client, sizeof(ext->client));
		*ioSize = sizeof(ext->client);
		return noErr;
	case kExtAudioFileProperty_FileLengthFrames:
	{
		if (*ioSize < sizeof(SInt64))
			return kAudioFileBadPropertySizeError;
		// Widened or narrowed to exactly SInt64, the size checked above, whatever type libsndfile
		// uses for its count.
		SInt64 frames = info.frames;
		memcpy(out, &frames, sizeof(frames));
		*ioSize = sizeof(frames);
		return noErr;
	}
	default:
		return kExtAudioFileError_InvalidProperty;
	}
}

OSStatus ExtAudioFileSetProperty(ExtAudioFileRef ext, ExtAudioFilePropertyID id, UInt32 size, const void *data)
{
	if (ext == nullptr || data == nullptr)
		return kAudio_ParamError;
	if (id != kExtAudioFileProperty_ClientDataFormat)
		return kExtAudioFileError_InvalidProperty;
	if (size < sizeof(AudioStreamBasicDescription))
		return kAudioFileBadPropertySizeError;

	AudioStreamBasicDescription d;
	memcpy(&d, data, sizeof(d));
	const SF_INFO &info = ext->file->info;

	// Packed native-order integers at the file's own rate and channel count:
	// 8-bit unsigned or 16-bit signed. Nothing here resamples or remixes.
	bool eight = d.mBitsPerChannel == 8 && (d.mFormatFlags & kAudioFormatFlagIsSignedInteger) == 0;
	// Bits and sign must agree: signed 8-bit and unsigned 16-bit satisfy neither test and are
	// refused below.
	bool sixteen = d.mBitsPerChannel == 16 && (d.mFormatFlags & kAudioFormatFlagIsSignedInteger) != 0;
	if (d.mFormatID != kAudioFormatLinearPCM || (!eight && !sixteen)
		|| (d.mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian)) != 0
		|| d.mChannelsPerFrame != (UInt32) info.channels || d.mSampleRate != (Float64) info.samplerate
		|| d.mFramesPerPacket != 1 || d.mBytesPerFrame != d.mChannelsPerFrame * (d.mBitsPerChannel / 8))
		return kExtAudioFileError_InvalidDataFormat;

	// Stored only after every check, so a refused format leaves the earlier one in force. The
	// frame size is now at least 1 byte, which the read divides by.
	ext->client = d;
	ext->clientSet = true;
	return noErr;
}

OSStatus ExtAudioFileRead(ExtAudioFileRef ext, UInt32 *ioNumberFrames, AudioBufferList *ioData)
{
	if (ext == nullptr || ioNumberFrames == nullptr || ioData == nullptr || ioData->mNumberBuffers < 1)
		return kAudio_ParamError;
	if (!ext->clientSet)
		return kExtAudioFileError_InvalidDataFormat;

	AudioBuffer &b = ioData->mBuffers[0];
	// With stereo 16-bit a frame takes 4 bytes, so a 4096-byte buffer holds 1024 frames and a
	// larger request is cut to that.
	UInt32 bpf = ext->client.mBytesPerFrame;
	UInt32 frames = *ioNumberFrames;
	if (frames > b.mDataByteSize / bpf)
		frames = b.mDataByteSize / bpf;
	*ioNumberFrames = 0;
	// No room for a whole frame counts as success with 0 frames, which a caller cannot tell from
	// the end of the file.
	if (frames == 0 || b.mData == nullptr)
	{
		b.mDataByteSize = 0;
		return noErr;
	}

	SNDFILE *sf = ext->file->sndfile;
	int subtype = ext->file->info.format & SF_FORMAT_SUBMASK;
	bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
	size_t samples = (size_t) frames * ext->client.mChannelsPerFrame;
	sf_count_t got;

	// Float files at a fixed full scale (libsndfile's own scaling follows
	// each file's peak); integers through libsndfile's 16-bit read.
	short *shorts = (short *) b.mData;
	// A failed allocation must not leave as an exception through the C interface, so it becomes an
	// error code. No samples have been read yet, and the file position is unchanged.
	try
	{
		if (floating)
			ext->floats.resize(samples);
		if (floating || ext->client.mBitsPerChannel == 8)
		{
			ext->scratch.resize(samples);
			shorts = ext->scratch.data();
		}
	}
	catch (const std::bad_alloc &)
	{
		return kAudioFileUnspecifiedError;
	}

	if (floating)
	{
		got = sf_readf_float(sf, ext->floats.data(), frames);
		for (size_t i = 0; got > 0 && i < (size_t) got * ext->client.mChannelsPerFrame; i++)
		{
			float v = ext->floats[i];
			// v != v holds only for NaN, which becomes silence. Clamping keeps the product within
			// a short: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383.
			v = v != v ? 0.0f : v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
			shorts[i] = (short) (v * 32767.0f);
		}
	}
	else
		got = sf_readf_short(sf, shorts, frames);

	// Runs only if scratch was used. For 16 bits this is the float case; integers were read in
	// place.
	if (got > 0 && shorts != (short *) b.mData)
	{
		size_t n = (size_t) got * ext->client.mChannelsPerFrame;
		if (ext->client.mBitsPerChannel == 16)
			memcpy(b.mData, shorts, n * sizeof(short));
		else
		{
			// Keeps the high byte and moves the signed range to the unsigned one: -32768 becomes
			// 0, 0 becomes 128 and 32767 becomes 255.
			auto *out = (uint8_t *) b.mData;
			for (size_t i = 0; i < n; i++)
				out[i] = (uint8_t) ((shorts[i] >> 8) + 128);
		}
	}

	// Zero frames alone is the normal end of the file; only libsndfile's error state makes it a
	// failure.
	if (got < 0 || (got == 0 && sf_error(sf) != SF_ERR_NO_ERROR))
	{
		b.mDataByteSize = 0;
		return kAudioFileInvalidFileError;
	}

	*ioNumberFrames = (UInt32) got;
	// Cannot overflow: got is at most frames, which was cut to what the buffer holds.
	b.mDataByteSize = (UInt32) got * bpf;
	return noErr;
}

OSStatus ExtAudioFileSeek(ExtAudioFileRef ext, SInt64 frame)
{
	if (ext == nullptr)
		return kAudio_ParamError;
	// The offset counts frames from the start, the same in the file and for the client because the
	// rates must match. A negative one is refused before libsndfile sees it.
	if (frame < 0 || sf_seek(ext->file->sndfile, frame, SEEK_SET) < 0)
		return kExtAudioFileError_InvalidSeek;
	return noErr;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef ext)
{
	if (ext == nullptr)
		return kAudio_ParamError;
	// Closed before the wrapper is deleted, because the pointer to the file is read from it.
	AudioFileClose(ext->file);
	delete ext;
	return noErr;
}

} // extern "C"

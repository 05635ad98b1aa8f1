/*
 * Declares the plain C interface between a sound decoder and the code that reads its files. A
 * client opens a file with its callbacks, wraps the resulting ID in an extended file, and reads
 * the file's format. It then sets the client format it wants, and only after that reads or seeks
 * in frames. Disposing of the extended file ends the sequence. Functions report through an
 * OSStatus, with results written through pointers.
 */
#pragma once

// The audio file services of the device's AudioToolbox that the platform
// sound decoder calls: readable file types and their extensions, opening a
// file through read and size callbacks, and reading it as linear PCM.
// audiotoolbox/linux/ has this build's version, over libsndfile, which reads a
// fixed table of types: WAVE, AIFF, AIFC, CAF, NeXT/Sun, FLAC and MP3.

#include "corefoundation/cftypes.h"

#include <cstdint>

extern "C" {

typedef int32_t OSStatus;
typedef uint8_t Boolean;
typedef double Float64;
typedef uint32_t UInt32;
typedef int64_t SInt64;

typedef uint32_t AudioFileTypeID;
typedef uint32_t AudioFilePropertyID;
typedef uint32_t ExtAudioFilePropertyID;
typedef uint32_t AudioFormatID;
typedef uint32_t AudioFormatFlags;

typedef struct OpaqueAudioFileID *AudioFileID;
typedef struct OpaqueExtAudioFile *ExtAudioFileRef;

// For packed PCM the sizes depend on each other: bytes per frame is channels times bits per
// channel / 8, and a packet is one frame. Stereo 16-bit gives 2 * (16 / 8) = 4 bytes. A client
// format that breaks this is refused.
struct AudioStreamBasicDescription
{
	Float64 mSampleRate;
	AudioFormatID mFormatID;
	AudioFormatFlags mFormatFlags;
	UInt32 mBytesPerPacket;
	UInt32 mFramesPerPacket;
	UInt32 mBytesPerFrame;
	UInt32 mChannelsPerFrame;
	UInt32 mBitsPerChannel;
	UInt32 mReserved;
};

// mDataByteSize works both ways in a read: the room in mData going in, the bytes filled coming
// out. It must be set again before the next read.
struct AudioBuffer
{
	UInt32 mNumberChannels;
	UInt32 mDataByteSize;
	void *mData;
};

// A header followed by mNumberBuffers buffers; the array is declared with one, which is enough for
// interleaved sound.
struct AudioBufferList
{
	UInt32 mNumberBuffers;
	AudioBuffer mBuffers[1];
};

// inPosition is an absolute byte offset, so the callback needs no file position of its own. It may
// deliver fewer bytes than requested and says how many in actualCount.
typedef OSStatus (*AudioFile_ReadProc)(void *inClientData, SInt64 inPosition, UInt32 requestCount, void *buffer, UInt32 *actualCount);
typedef OSStatus (*AudioFile_WriteProc)(void *inClientData, SInt64 inPosition, UInt32 requestCount, const void *buffer, UInt32 *actualCount);
typedef SInt64 (*AudioFile_GetSizeProc)(void *inClientData);
typedef OSStatus (*AudioFile_SetSizeProc)(void *inClientData, SInt64 inSize);

// Packs four characters with the first in the highest byte: 'W', 'A', 'V', 'E' gives 0x57415645.
// The casts come before the shifts so that they are done unsigned.
#define DIDO_FOURCC(a, b, c, d) ((uint32_t) (a) << 24 | (uint32_t) (b) << 16 | (uint32_t) (c) << 8 | (uint32_t) (d))

// The character codes are ASCII, so their top bit is clear and they stay positive in a signed
// OSStatus. Success has to be tested against noErr, not by sign.
enum
{
	noErr = 0,
	kAudio_ParamError = -50,
	kAudioFilePositionError = -40,
	kAudioFileUnspecifiedError = DIDO_FOURCC('w', 'h', 't', '?'),
	kAudioFileUnsupportedFileTypeError = DIDO_FOURCC('t', 'y', 'p', '?'),
	kAudioFileUnsupportedDataFormatError = DIDO_FOURCC('f', 'm', 't', '?'),
	kAudioFileUnsupportedPropertyError = DIDO_FOURCC('p', 't', 'y', '?'),
	kAudioFileBadPropertySizeError = DIDO_FOURCC('!', 's', 'i', 'z'),
	kAudioFileInvalidFileError = DIDO_FOURCC('d', 't', 'a', '?'),
	kExtAudioFileError_InvalidProperty = -66561,
	kExtAudioFileError_InvalidDataFormat = -66566,
	kExtAudioFileError_InvalidSeek = -66569
};

enum
{
	kAudioFileWAVEType = DIDO_FOURCC('W', 'A', 'V', 'E'),
	kAudioFileAIFFType = DIDO_FOURCC('A', 'I', 'F', 'F'),
	kAudioFileAIFCType = DIDO_FOURCC('A', 'I', 'F', 'C'),
	kAudioFileCAFType = DIDO_FOURCC('c', 'a', 'f', 'f'),
	kAudioFileNextType = DIDO_FOURCC('N', 'e', 'X', 'T'),
	kAudioFileFLACType = DIDO_FOURCC('f', 'l', 'a', 'c'),
	kAudioFileMP3Type = DIDO_FOURCC('M', 'P', 'G', '3')
};

enum
{
	kAudioFileGlobalInfo_ReadableTypes = DIDO_FOURCC('a', 'f', 'r', 'f'),
	kAudioFileGlobalInfo_ExtensionsForType = DIDO_FOURCC('f', 'e', 'x', 't')
};

enum
{
	kExtAudioFileProperty_FileDataFormat = DIDO_FOURCC('f', 'f', 'm', 't'),
	kExtAudioFileProperty_ClientDataFormat = DIDO_FOURCC('c', 'f', 'm', 't'),
	kExtAudioFileProperty_FileLengthFrames = DIDO_FOURCC('#', 'f', 'r', 'm')
};

// These name how samples are coded, not the file's type. FLAC has the same value in both lists, so
// a mix-up there would go unnoticed.
enum
{
	kAudioFormatLinearPCM = DIDO_FOURCC('l', 'p', 'c', 'm'),
	kAudioFormatFLAC = DIDO_FOURCC('f', 'l', 'a', 'c'),
	kAudioFormatMPEGLayer3 = DIDO_FOURCC('.', 'm', 'p', '3')
};

// Flags to be combined. Unsigned integer samples have no flag of their own: neither the float nor
// the signed bit is set.
enum
{
	kAudioFormatFlagIsFloat = 1u << 0,
	kAudioFormatFlagIsBigEndian = 1u << 1,
	kAudioFormatFlagIsSignedInteger = 1u << 2,
	kAudioFormatFlagIsPacked = 1u << 3
};

// Gives the byte size to allocate before AudioFileGetGlobalInfo is called with the same property
// and specifier.
OSStatus AudioFileGetGlobalInfoSize(AudioFilePropertyID inPropertyID, UInt32 inSpecifierSize, void *inSpecifier, UInt32 *outDataSize);
OSStatus AudioFileGetGlobalInfo(AudioFilePropertyID inPropertyID, UInt32 inSpecifierSize, void *inSpecifier, UInt32 *ioDataSize, void *outPropertyData);

OSStatus AudioFileOpenWithCallbacks(void *inClientData, AudioFile_ReadProc inReadFunc, AudioFile_WriteProc inWriteFunc,
	AudioFile_GetSizeProc inGetSizeFunc, AudioFile_SetSizeProc inSetSizeFunc, AudioFileTypeID inFileTypeHint,
	AudioFileID *outAudioFile);
OSStatus AudioFileClose(AudioFileID inAudioFile);

// From here on the extended file is responsible for the ID, which should not be closed separately.
OSStatus ExtAudioFileWrapAudioFileID(AudioFileID inFileID, Boolean inForWriting, ExtAudioFileRef *outExtAudioFile);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID, UInt32 *ioPropertyDataSize, void *outPropertyData);
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID, UInt32 inPropertyDataSize, const void *inPropertyData);
// ioNumberFrames is the most frames wanted going in and the number delivered coming out; noErr
// with 0 frames means the end of the sound.
OSStatus ExtAudioFileRead(ExtAudioFileRef inExtAudioFile, UInt32 *ioNumberFrames, AudioBufferList *ioData);
OSStatus ExtAudioFileSeek(ExtAudioFileRef inExtAudioFile, SInt64 inFrameOffset);
// Also closes the wrapped AudioFileID.
OSStatus ExtAudioFileDispose(ExtAudioFileRef inExtAudioFile);

} // extern "C"

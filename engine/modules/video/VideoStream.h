#pragma once

#include "common/Stream.h"
#include "common/StrongRef.h"
#include "common/threads.h"

#include <atomic>
#include <string>

namespace dido
{
namespace audio
{
class Source;
}

namespace video
{

// A video decoded ahead into two YCbCr pictures and paced by a clock.
class VideoStream : public Stream
{
public:
	// One picture; planes are packed rows, owned.
	struct Frame
	{
		Frame() = default;
		Frame(const Frame &) = delete;
		Frame &operator=(const Frame &) = delete;
		~Frame();

		int yWidth = 0, yHeight = 0;
		unsigned char *yPlane = nullptr;
		int cWidth = 0, cHeight = 0;
		unsigned char *cbPlane = nullptr;
		unsigned char *crPlane = nullptr;
	};

	// The clock a stream follows.
	class FrameSync : public Object
	{
	public:
		virtual ~FrameSync() {}
		virtual double getPosition() const = 0;
		virtual void update(double dt) {}
		virtual void play() = 0;
		virtual void pause() = 0;
		virtual void seek(double seconds) = 0;
		virtual double tell() const { return getPosition(); }
		virtual bool isPlaying() const = 0;

		void copyState(const FrameSync *other);
	};

	// Advanced by real time while playing.
	class DeltaSync : public FrameSync
	{
	public:
		double getPosition() const override { return position.load(); }
		void update(double dt) override;
		void play() override { playing = true; }
		void pause() override { playing = false; }
		void seek(double seconds) override;
		bool isPlaying() const override { return playing.load(); }

	private:
		// Read without the mutex, so whole-value atomics.
		std::atomic<bool> playing{false};
		std::atomic<double> position{0.0};
		double speed = 1.0;
		thread::MutexRef mutex;
	};

	// Follows an audio Source's position. A Source that cannot play (one of
	// an ended boot's audio, or none of the system's voices free) leaves the
	// picture to a clock of its own: the video plays without its sound.
	class SourceSync : public FrameSync
	{
	public:
		explicit SourceSync(audio::Source *source);
		double getPosition() const override;
		void update(double dt) override;
		void play() override;
		void pause() override;
		void seek(double seconds) override;
		bool isPlaying() const override;

	private:
		StrongRef<audio::Source> source;
		DeltaSync own;
		std::atomic<bool> alone{false};
	};

	virtual ~VideoStream() {}

	virtual int getWidth() const = 0;
	virtual int getHeight() const = 0;
	virtual const std::string &getFilename() const = 0;

	virtual void play();
	virtual void pause();
	virtual void seek(double seconds);
	virtual double tell() const;
	virtual bool isPlaying() const;
	virtual void setSync(FrameSync *sync);
	// A reference for the caller's use; the clock may be replaced meanwhile.
	virtual StrongRef<FrameSync> getSync() const;

protected:
	mutable thread::MutexRef syncMutex;
	StrongRef<FrameSync> frameSync;
};

} // video
} // dido

/*
 * Gives Lua the methods of a VideoStream and offers helpers that keep the Source linked to a
 * video. Most methods check the stream argument and forward to it, and the stream forwards to its
 * clock. setSync is the one that chooses the clock: a Source, another stream's clock, or a fresh
 * real-time one.
 */
#include "wrap_VideoStream.h"
#include "modules/audio/wrap_Source.h"

namespace dido
{
namespace video
{

VideoStream *luax_checkvideostream(lua_State *L, int idx)
{
	return luax_checktype<VideoStream>(L, idx, TYPE_VIDEO_STREAM);
}

// The argument is checked before link changes, so a wrong value that raises an error leaves the
// old link in place. None or nil clears it.
void luax_setvideosource(lua_State *L, int idx, StrongRef<Object> &link)
{
	if (lua_isnoneornil(L, idx))
		link.set(nullptr);
	else
		link.set(audio::luax_checksource(L, idx));
}

// An empty link is pushed as nil, matching what luax_setvideosource accepts to clear it.
void luax_pushvideosource(lua_State *L, Object *link)
{
	if (link != nullptr)
		luax_pushtype(L, TYPE_SOURCE, link);
	else
		lua_pushnil(L);
}

namespace
{

int w_VideoStream_setSync(lua_State *L)
{
	VideoStream *stream = luax_checkvideostream(L, 1);

	if (luax_istype(L, 2, TYPE_SOURCE))
	{
		audio::Source *source = luax_totype<audio::Source>(L, 2, TYPE_SOURCE);
		// The local reference keeps the new clock alive until the stream has taken its own.
		StrongRef<VideoStream::FrameSync> sync = adopt<VideoStream::FrameSync>(new VideoStream::SourceSync(source));
		stream->setSync(sync.get());
	}
	else if (luax_istype(L, 2, TYPE_VIDEO_STREAM))
	{
		VideoStream *other = luax_totype<VideoStream>(L, 2, TYPE_VIDEO_STREAM);
		// Both streams now share one clock object, so playing, pausing or seeking either moves
		// both. Giving the other stream a new clock later does not change this one.
		stream->setSync(other->getSync().get());
	}
	else if (lua_isnoneornil(L, 2))
	{
		StrongRef<VideoStream::FrameSync> sync = adopt<VideoStream::FrameSync>(new VideoStream::DeltaSync());
		// The old clock's state is copied before it is replaced, so the picture carries on: a
		// stream playing at 12.5 s still plays from 12.5 s.
		sync->copyState(stream->getSync().get());
		stream->setSync(sync.get());
	}
	else
		return luax_typerror(L, 2, "Source or VideoStream or nil");
	return 0;
}

int w_VideoStream_getFilename(lua_State *L)
{
	lua_pushstring(L, luax_checkvideostream(L, 1)->getFilename().c_str());
	return 1;
}

int w_VideoStream_play(lua_State *L)
{
	luax_checkvideostream(L, 1)->play();
	return 0;
}

int w_VideoStream_pause(lua_State *L)
{
	luax_checkvideostream(L, 1)->pause();
	return 0;
}

int w_VideoStream_seek(lua_State *L)
{
	VideoStream *stream = luax_checkvideostream(L, 1);
	double offset = luaL_checknumber(L, 2);
	// A seek can register the stream with a worker again, which throws if the thread cannot start.
	luax_catchexcept(L, [&]() { stream->seek(offset); });
	return 0;
}

int w_VideoStream_rewind(lua_State *L)
{
	VideoStream *stream = luax_checkvideostream(L, 1);
	// A seek to 0 that neither starts nor pauses the clock.
	luax_catchexcept(L, [&]() { stream->seek(0); });
	return 0;
}

int w_VideoStream_tell(lua_State *L)
{
	lua_pushnumber(L, luax_checkvideostream(L, 1)->tell());
	return 1;
}

int w_VideoStream_isPlaying(lua_State *L)
{
	// A Theora stream also reports false once its last picture's time has passed, even if its
	// clock still runs.
	lua_pushboolean(L, luax_checkvideostream(L, 1)->isPlaying());
	return 1;
}

const luaL_Reg functions[] = {
	{"setSync", w_VideoStream_setSync},
	{"getFilename", w_VideoStream_getFilename},
	{"play", w_VideoStream_play},
	{"pause", w_VideoStream_pause},
	{"seek", w_VideoStream_seek},
	{"rewind", w_VideoStream_rewind},
	{"tell", w_VideoStream_tell},
	{"isPlaying", w_VideoStream_isPlaying},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_videostream(lua_State *L)
{
	return luax_register_type(L, TYPE_VIDEO_STREAM, "VideoStream", functions, nullptr);
}

} // video
} // dido

/*
 * decodeAll reads a file page by page, settles on the first stream whose opening packet is a
 * Theora header, and passes that stream's packets first to header parsing and then to the decoder.
 * Each decoded picture goes through crop, which removes the padding, so the frames can be compared
 * byte for byte with tightly packed output. openFixture opens the same fixtures by name through
 * the engine's own file class instead. No state outlives a call apart from what is returned.
 */
#pragma once

// Video fixtures and a plain libogg/libtheora decode of them, to compare with.

#include "modules/filesystem/DroppedFile.h"
#include "common/StrongRef.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace video_test
{

inline std::string fixturePath(const std::string &name)
{
	return std::string(DIDO_VIDEO_FIXTURES) + "/" + name;
}

inline dido::StrongRef<dido::filesystem::File> openFixture(const std::string &name)
{
	auto file = dido::adopt<dido::filesystem::File>(new dido::filesystem::DroppedFile(fixturePath(name)));
	file->open(dido::filesystem::File::MODE_READ);
	return file;
}

// One decoded picture, cropped to the visible area, rows packed.
struct Picture
{
	std::vector<unsigned char> y, cb, cr;
};

struct Decoded
{
	th_info info;
	std::vector<Picture> frames;
	double fps = 0;
};

// Rows in the plane lie stride bytes apart, which can be more than the visible width. With x = 16,
// y = 8 and a stride of 672, row 0 is copied from byte 8 * 672 + 16 = 5392 and written to the
// start of the output.
inline std::vector<unsigned char> crop(const th_img_plane &p, int x, int y, int w, int h)
{
	std::vector<unsigned char> out((size_t) w * h);
	for (int i = 0; i < h; i++)
		memcpy(out.data() + (size_t) i * w, p.data + (ptrdiff_t) (i + y) * p.stride + x, w);
	return out;
}

// Every frame's picture, in order (a repeated frame repeats the picture).
// keepPictures false only counts them, for timing the decoder alone.
inline Decoded decodeAll(const std::string &path, bool keepPictures = true)
{
	Decoded d;
	th_info_init(&d.info);
	th_comment comment;
	th_comment_init(&comment);
	th_setup_info *setup = nullptr;
	th_dec_ctx *dec = nullptr;
	ogg_sync_state sync;
	ogg_sync_init(&sync);
	ogg_stream_state stream;
	bool haveStream = false, headersDone = false;
	int serial = -1;

	FILE *f = fopen(path.c_str(), "rb");
	ogg_page page;
	ogg_packet packet;
	for (;;)
	{
		// Pages already buffered are taken out before more is read, so the end of the file ends
		// the loop only when no further page comes out.
		if (ogg_sync_pageout(&sync, &page) != 1)
		{
			char *buf = ogg_sync_buffer(&sync, 4096);
			size_t n = fread(buf, 1, 4096, f);
			if (n == 0)
				break;
			ogg_sync_wrote(&sync, (long) n);
			continue;
		}
		// Each logical stream starts with such a page, so streams are tried in turn until one
		// parses as Theora. A rejected one is cleared so that the variable can be initialised
		// again for the next.
		if (!haveStream && ogg_page_bos(&page))
		{
			ogg_stream_init(&stream, ogg_page_serialno(&page));
			ogg_stream_pagein(&stream, &page);
			if (ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&d.info, &comment, &setup, &packet) > 0)
			{
				haveStream = true;
				serial = ogg_page_serialno(&page);
			}
			else
				ogg_stream_clear(&stream);
			continue;
		}
		if (!haveStream || ogg_page_serialno(&page) != serial)
			continue;
		ogg_stream_pagein(&stream, &page);
		while (ogg_stream_packetout(&stream, &packet) == 1)
		{
			if (!headersDone)
			{
				// A positive result means another header was consumed. Zero means this packet is
				// the first video data, so it must fall through to the decoder or the first frame
				// would be lost.
				int r = th_decode_headerin(&d.info, &comment, &setup, &packet);
				if (r > 0)
					continue;
				headersDone = true;
				dec = th_decode_alloc(&d.info, setup);
			}
			ogg_int64_t gp;
			int r = th_decode_packetin(dec, &packet, &gp);
			// TH_DUPFRAME is a success code although it isn't zero; other non-zero results add no
			// frame.
			if (r != 0 && r != TH_DUPFRAME)
				continue;
			if (!keepPictures)
			{
				// An empty Picture keeps frames.size() equal to the frame count without the cost
				// of copying.
				d.frames.emplace_back();
				continue;
			}
			if (r == TH_DUPFRAME)
			{
				d.frames.push_back(d.frames.back());
				continue;
			}
			th_ycbcr_buffer yuv;
			th_decode_ycbcr_out(dec, yuv);
			const th_info &i = d.info;
			int cx = i.pic_x, cy = i.pic_y, cw = i.pic_width, ch = i.pic_height;
			// Chroma planes are smaller than luma. For 4:2:0, a 320x240 picture at (16, 8) becomes
			// 160x120 at (8, 4); 4:2:2 halves only the horizontal values.
			if (i.pixel_fmt != TH_PF_444)
			{
				cx /= 2;
				cw /= 2;
			}
			if (i.pixel_fmt == TH_PF_420)
			{
				cy /= 2;
				ch /= 2;
			}
			Picture p;
			p.y = crop(yuv[0], i.pic_x, i.pic_y, i.pic_width, i.pic_height);
			p.cb = crop(yuv[1], cx, cy, cw, ch);
			p.cr = crop(yuv[2], cx, cy, cw, ch);
			d.frames.push_back(std::move(p));
		}
	}
	fclose(f);
	d.fps = (double) d.info.fps_numerator / d.info.fps_denominator;
	if (dec)
		th_decode_free(dec);
	th_setup_free(setup);
	th_comment_clear(&comment);
	if (haveStream)
		ogg_stream_clear(&stream);
	ogg_sync_clear(&sync);
	return d;
}

} // video_test

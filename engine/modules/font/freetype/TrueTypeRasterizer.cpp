#include "TrueTypeRasterizer.h"
#include "common/Exception.h"
#include "modules/filesystem/FileData.h"
#include "modules/font/Font.h"

#include <vector>


namespace dido
{
namespace font
{
namespace freetype
{

namespace
{

FT_Int32 loadFlags(TrueTypeRasterizer::Hinting hinting)
{
	switch (hinting)
	{
	case TrueTypeRasterizer::HINTING_LIGHT:
		return FT_LOAD_TARGET_LIGHT;
	case TrueTypeRasterizer::HINTING_MONO:
		return FT_LOAD_TARGET_MONO;
	case TrueTypeRasterizer::HINTING_NONE:
		return FT_LOAD_NO_HINTING;
	default:
		return FT_LOAD_DEFAULT;
	}
}

// The face trusts, for its whole life, the bytes it checked when it opened
// them. A script can rewrite an ImageData or a SoundData at any time, so any
// Data but a file or the built-in font is read from a copy of its own.
class ByteCopy : public Data
{
public:
	explicit ByteCopy(const Data *source)
		: bytes((const unsigned char *) source->getData(), (const unsigned char *) source->getData() + source->getSize())
	{
	}

	void *getData() const override { return (void *) bytes.data(); }
	size_t getSize() const override { return bytes.size(); }

private:
	std::vector<unsigned char> bytes;
};

StrongRef<Data> unchangingBytes(Data *data)
{
	if (dynamic_cast<filesystem::FileData *>(data) != nullptr || dynamic_cast<DefaultFontData *>(data) != nullptr)
		return StrongRef<Data>(data);
	return adopt<Data>(new ByteCopy(data));
}

} // anonymous

TrueTypeRasterizer::TrueTypeRasterizer(Library *library, Data *data, int size, Hinting hinting)
	: face(nullptr)
	, data(unchangingBytes(data))
	, hinting(hinting)
	, library(library)
{
	if (size < 1)
		throw Exception("Invalid TrueType font size: %d", size);

	FT_Error err;
	{
		thread::Lock lock(library->faceMutex());
		err = FT_New_Memory_Face(library->get(), (const FT_Byte *) this->data->getData(), (FT_Long) this->data->getSize(), 0, &face);
	}
	if (err != 0)
		throw Exception("TrueType Font loading error: FT_New_Face failed: 0x%x (problem with font file?)", err);

	err = FT_Set_Pixel_Sizes(face, size, size);
	if (err != 0)
	{
		thread::Lock lock(library->faceMutex());
		FT_Done_Face(face);
		throw Exception("TrueType Font loading error: FT_Set_Pixel_Sizes failed: 0x%x (invalid size?)", err);
	}

	const FT_Size_Metrics &s = face->size->metrics;
	metrics.advance = (int) (s.max_advance >> 6);
	metrics.ascent = (int) (s.ascender >> 6);
	metrics.descent = (int) (s.descender >> 6);
	metrics.height = (int) (s.height >> 6);
}

TrueTypeRasterizer::~TrueTypeRasterizer()
{
	thread::Lock lock(library->faceMutex());
	FT_Done_Face(face);
}

int TrueTypeRasterizer::getLineHeight() const
{
	return (int) (getHeight() * 1.25);
}

GlyphData *TrueTypeRasterizer::getGlyphData(uint32_t glyph) const
{
	thread::Lock lock(mutex);
	FT_UInt index = FT_Get_Char_Index(face, glyph);
	// Loaded and rendered in one call where the load's target is the render
	// mode wanted (light hinting renders in the normal mode): cheaper than
	// two. A failure is told apart by doing the two steps again.
	FT_Int32 flags = loadFlags(hinting);
	FT_Error err = FT_Load_Glyph(face, index, hinting == HINTING_LIGHT ? flags : flags | FT_LOAD_RENDER);
	if (err != 0)
		err = FT_Load_Glyph(face, index, flags);
	if (err != 0)
		throw Exception("TrueType Font glyph error: FT_Load_Glyph failed (0x%x)", err);

	// Rendered in the face's own glyph slot: the same bitmap, offsets and
	// advance as a copied FT_Glyph converted to a bitmap, without the copies.
	FT_GlyphSlot slot = face->glyph;
	FT_Render_Mode mode = hinting == HINTING_MONO ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
	if (slot->format != FT_GLYPH_FORMAT_BITMAP)
	{
		err = FT_Render_Glyph(slot, mode);
		if (err != 0)
			throw Exception("TrueType Font glyph error: FT_Glyph_To_Bitmap failed (0x%x)", err);
	}

	const FT_Bitmap &bitmap = slot->bitmap;

	GlyphMetrics gm;
	gm.height = (int) bitmap.rows;
	gm.width = (int) bitmap.width;
	gm.advance = (int) (slot->advance.x >> 6);
	gm.bearingX = slot->bitmap_left;
	gm.bearingY = slot->bitmap_top;

	GlyphData *out = GlyphData::create(glyph, gm, GlyphData::FORMAT_LUMINANCE_ALPHA);
	if (out->getData() == nullptr)
		return out;

	if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
	{
		out->release();
		throw Exception("Unknown TrueType glyph pixel mode.");
	}

	// A negative pitch means the rows run upward in memory: start at the top one.
	const uint8_t *row = bitmap.buffer;
	if (bitmap.pitch < 0)
		row -= (ptrdiff_t) bitmap.pitch * (ptrdiff_t) (bitmap.rows - 1);

	uint8_t *dst = (uint8_t *) out->getData();
	const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
	for (int y = 0; y < gm.height; y++)
	{
		if (mono)
		{
			// Eight pixels a source byte, high bit first.
			for (int x = 0; x < gm.width; x += 8)
			{
				unsigned bits = row[x >> 3];
				int n = gm.width - x < 8 ? gm.width - x : 8;
				for (int i = 0; i < n; i++, bits <<= 1)
				{
					*dst++ = 255;
					*dst++ = (bits & 0x80) ? 255 : 0;
				}
			}
		}
		else
		{
			for (int x = 0; x < gm.width; x++)
			{
				*dst++ = 255;
				*dst++ = row[x];
			}
		}
		row += bitmap.pitch;
	}

	return out;
}

bool TrueTypeRasterizer::getGlyphSize(uint32_t glyph, int &width, int &height) const
{
	thread::Lock lock(mutex);
	// A load that fails is reported by getGlyphData.
	if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph), loadFlags(hinting)) != 0)
		return false;

	// Loading an outline glyph presets the slot's bitmap size to what
	// rendering it in the load's target mode gives; a bitmap glyph has it.
	width = (int) face->glyph->bitmap.width;
	height = (int) face->glyph->bitmap.rows;
	return true;
}

int TrueTypeRasterizer::getGlyphCount() const
{
	return (int) face->num_glyphs;
}

bool TrueTypeRasterizer::hasGlyph(uint32_t glyph) const
{
	thread::Lock lock(mutex);
	return FT_Get_Char_Index(face, glyph) != 0;
}

float TrueTypeRasterizer::getKerning(uint32_t left, uint32_t right) const
{
	thread::Lock lock(mutex);
	FT_Vector kerning = {0, 0};
	FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &kerning);
	return (float) (kerning.x >> 6);
}

bool TrueTypeRasterizer::accepts(Library *library, Data *data)
{
	thread::Lock lock(library->faceMutex());
	FT_Face probe = nullptr;
	if (FT_New_Memory_Face(library->get(), (const FT_Byte *) data->getData(), (FT_Long) data->getSize(), -1, &probe) != 0)
		return false;
	if (probe != nullptr)
		FT_Done_Face(probe);
	return true;
}

} // freetype
} // font
} // dido

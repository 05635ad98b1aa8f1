/*
 * Binds a texture before setting its filter or wrap, since both act on the bound one; the wrap is
 * fitted even without a texture.
 */
#include "TextureSampling.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

void applyTextureFilter(GLuint texture, Texture::Filter &f)
{
	if (texture == 0)
		return;
	gl.bindTexture(texture);
	gl.setTextureFilter(f);
}

bool applyTextureWrap(GLuint texture, Texture::Wrap &w, int width, int height)
{
	bool success = gl.fitTextureWrap(w, width, height);

	if (texture != 0)
	{
		gl.bindTexture(texture);
		gl.setTextureWrap(w);
	}
	return success;
}

} // opengl
} // graphics
} // dido

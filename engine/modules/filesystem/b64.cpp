/*
 * Turns base64 text into bytes by table lookup, gathering four 6-bit values at a time and packing
 * them into three bytes.
 */
#include "b64.h"

#include <cstddef>

namespace dido
{

const char cd64[81] =
	"|$$$}rstuvwxyz{$$$$$$$>?@ABCDEFGHIJKLMNOPQRSTUVW$$$$$$XYZ[\\]^_`abcdefghijklmnopq";

char *b64_decode(const char *src, int length, int &size)
{
	if (length < 0)
		length = 0;

	// Every four input bytes give at most three output bytes.
	char *dst = new char[((size_t) length + 3) / 4 * 3];
	size_t out = 0;

	unsigned char group[4];
	int count = 0;

	for (int i = 0; i < length; i++)
	{
		unsigned char c = (unsigned char) src[i];
		if (c < 43 || c > 122)
			continue;
		char entry = cd64[c - 43];
		if (entry == '$')
			continue;

		group[count++] = (unsigned char) (entry - 62);
		if (count == 4)
		{
			dst[out++] = (char) (group[0] << 2 | group[1] >> 4);
			dst[out++] = (char) ((group[1] << 4 | group[2] >> 2) & 255);
			dst[out++] = (char) ((group[2] << 6 | group[3]) & 255);
			count = 0;
		}
	}

	// Without padding to count, the leftover values decide: "TQ==" leaves 19 and 16, giving 19 <<
	// 2 | 16 >> 4 = 77 ('M'); a single leftover has only six bits and is dropped.
	if (count >= 2)
		dst[out++] = (char) (group[0] << 2 | group[1] >> 4);
	if (count == 3)
		dst[out++] = (char) ((group[1] << 4 | group[2] >> 2) & 255);

	size = (int) out;
	return dst;
}

} // dido

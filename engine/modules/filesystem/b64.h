#pragma once

namespace dido
{

// Decodes the first length bytes of src as base64, skipping every byte outside
// the alphabet ('=' and whitespace included). Returns a new array (free it with
// delete[]); size receives the number of decoded bytes.
char *b64_decode(const char *src, int length, int &size);

// Byte values 43 ('+') to 122 ('z'): '$' for bytes outside the alphabet,
// otherwise the 6-bit value plus 62.
extern const char cd64[81];

} // dido

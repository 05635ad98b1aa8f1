#pragma once

#include <cstdint>

namespace dido
{

enum Type
{
	TYPE_INVALID = 0,
	TYPE_OBJECT,
	TYPE_DATA,
	TYPE_MODULE,
	TYPE_STREAM,
	TYPE_FILE,
	TYPE_DROPPED_FILE,
	TYPE_FILE_DATA,
	TYPE_GLYPH_DATA,
	TYPE_RASTERIZER,
	TYPE_DRAWABLE,
	TYPE_TEXTURE,
	TYPE_IMAGE,
	TYPE_QUAD,
	TYPE_FONT,
	TYPE_PARTICLE_SYSTEM,
	TYPE_SPRITE_BATCH,
	TYPE_CANVAS,
	TYPE_SHADER,
	TYPE_MESH,
	TYPE_TEXT,
	TYPE_VIDEO,
	TYPE_IMAGE_DATA,
	TYPE_COMPRESSED_IMAGE_DATA,
	TYPE_JOYSTICK,
	TYPE_RANDOM_GENERATOR,
	TYPE_BEZIER_CURVE,
	TYPE_COMPRESSED_DATA,
	TYPE_SOURCE,
	TYPE_SOUND_DATA,
	TYPE_DECODER,
	TYPE_CURSOR,
	TYPE_WORLD,
	TYPE_CONTACT,
	TYPE_BODY,
	TYPE_FIXTURE,
	TYPE_SHAPE,
	TYPE_CIRCLE_SHAPE,
	TYPE_POLYGON_SHAPE,
	TYPE_EDGE_SHAPE,
	TYPE_CHAIN_SHAPE,
	TYPE_JOINT,
	TYPE_MOUSE_JOINT,
	TYPE_DISTANCE_JOINT,
	TYPE_PRISMATIC_JOINT,
	TYPE_REVOLUTE_JOINT,
	TYPE_PULLEY_JOINT,
	TYPE_GEAR_JOINT,
	TYPE_FRICTION_JOINT,
	TYPE_WELD_JOINT,
	TYPE_ROPE_JOINT,
	TYPE_WHEEL_JOINT,
	TYPE_MOTOR_JOINT,
	TYPE_THREAD,
	TYPE_CHANNEL,
	TYPE_VIDEO_STREAM,
	TYPE_FILESYSTEM_MODULE,
	TYPE_GRAPHICS_MODULE,
	TYPE_IMAGE_MODULE,
	TYPE_SOUND_MODULE,
	TYPE_COUNT
};

// Bit set per type: bit Y is set in typeFlags[X] exactly when an X is a Y.
typedef uint64_t TypeBits;
extern const TypeBits *typeFlags;

inline bool typeIsA(uint32_t type, Type base)
{
	return type > TYPE_INVALID && type < TYPE_COUNT && (typeFlags[type] & (TypeBits(1) << base)) != 0;
}

// The hash shared by the type-name table and StringMap.
inline uint32_t hashName(const char *name)
{
	uint32_t h = 5381;
	for (const char *c = name; *c; c++)
		h = h * 33 + (uint32_t) (int32_t) (signed char) *c;
	return h;
}

// Names must live for the whole process; they are not copied.
void addTypeName(Type id, const char *name);
bool getTypeName(const char *name, Type &out);
bool getTypeName(Type id, const char *&out);

} // dido

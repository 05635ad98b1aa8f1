#include "types.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <atomic>

namespace dido
{

namespace
{

constexpr Type parents[TYPE_COUNT] = {
	TYPE_INVALID, // INVALID
	TYPE_INVALID, // OBJECT
	TYPE_OBJECT,  // DATA
	TYPE_OBJECT,  // MODULE
	TYPE_OBJECT,  // STREAM
	TYPE_OBJECT,  // FILE
	TYPE_FILE,    // DROPPED_FILE
	TYPE_DATA,    // FILE_DATA
	TYPE_DATA,    // GLYPH_DATA
	TYPE_OBJECT,  // RASTERIZER
	TYPE_OBJECT,  // DRAWABLE
	TYPE_DRAWABLE, // TEXTURE
	TYPE_TEXTURE, // IMAGE
	TYPE_OBJECT,  // QUAD
	TYPE_OBJECT,  // FONT
	TYPE_DRAWABLE, // PARTICLE_SYSTEM
	TYPE_DRAWABLE, // SPRITE_BATCH
	TYPE_TEXTURE, // CANVAS
	TYPE_OBJECT,  // SHADER
	TYPE_DRAWABLE, // MESH
	TYPE_DRAWABLE, // TEXT
	TYPE_DRAWABLE, // VIDEO
	TYPE_DATA,    // IMAGE_DATA
	TYPE_DATA,    // COMPRESSED_IMAGE_DATA
	TYPE_OBJECT,  // JOYSTICK
	TYPE_OBJECT,  // RANDOM_GENERATOR
	TYPE_OBJECT,  // BEZIER_CURVE
	TYPE_DATA,    // COMPRESSED_DATA
	TYPE_OBJECT,  // SOURCE
	TYPE_DATA,    // SOUND_DATA
	TYPE_OBJECT,  // DECODER
	TYPE_OBJECT,  // CURSOR
	TYPE_OBJECT,  // WORLD
	TYPE_OBJECT,  // CONTACT
	TYPE_OBJECT,  // BODY
	TYPE_OBJECT,  // FIXTURE
	TYPE_OBJECT,  // SHAPE
	TYPE_SHAPE,   // CIRCLE_SHAPE
	TYPE_SHAPE,   // POLYGON_SHAPE
	TYPE_SHAPE,   // EDGE_SHAPE
	TYPE_SHAPE,   // CHAIN_SHAPE
	TYPE_OBJECT,  // JOINT
	TYPE_JOINT,   // MOUSE_JOINT
	TYPE_JOINT,   // DISTANCE_JOINT
	TYPE_JOINT,   // PRISMATIC_JOINT
	TYPE_JOINT,   // REVOLUTE_JOINT
	TYPE_JOINT,   // PULLEY_JOINT
	TYPE_JOINT,   // GEAR_JOINT
	TYPE_JOINT,   // FRICTION_JOINT
	TYPE_JOINT,   // WELD_JOINT
	TYPE_JOINT,   // ROPE_JOINT
	TYPE_JOINT,   // WHEEL_JOINT
	TYPE_JOINT,   // MOTOR_JOINT
	TYPE_OBJECT,  // THREAD
	TYPE_OBJECT,  // CHANNEL
	TYPE_STREAM,  // VIDEO_STREAM
	TYPE_MODULE,  // FILESYSTEM_MODULE
	TYPE_MODULE,  // GRAPHICS_MODULE
	TYPE_MODULE,  // IMAGE_MODULE
	TYPE_MODULE,  // SOUND_MODULE
};

struct FlagTable
{
	TypeBits bits[TYPE_COUNT] = {};

	constexpr FlagTable()
	{
		bits[TYPE_INVALID] = TypeBits(1) << TYPE_INVALID;
		bits[TYPE_OBJECT] = TypeBits(1) << TYPE_OBJECT;
		// Parents come before children, so one pass in id order suffices.
		for (int i = TYPE_OBJECT + 1; i < TYPE_COUNT; i++)
			bits[i] = (TypeBits(1) << i) | bits[parents[i]];
	}
};

// Built at compile time, so it is ready before any static initialiser runs.
constexpr FlagTable flagTable;

const int NAME_SLOTS = 120;

struct NameSlot
{
	const char *name;
	uint32_t id;
	bool set;
};

// Writes happen under one lock; lookups by id read atomic slots so the hot
// path of pushing objects stays lock-free.
NameSlot nameSlots[NAME_SLOTS];
std::atomic<const char *> nameById[TYPE_COUNT];
std::mutex &nameMutex()
{
	static std::mutex m;
	return m;
}

} // anonymous

const TypeBits *typeFlags = flagTable.bits;

void addTypeName(Type id, const char *name)
{
	std::lock_guard<std::mutex> lock(nameMutex());

	if ((uint32_t) id < TYPE_COUNT && nameById[id].load() != nullptr)
		return;

	uint32_t h = hashName(name);
	for (uint32_t i = 0; i < NAME_SLOTS; i++)
	{
		NameSlot &slot = nameSlots[(h + i) % NAME_SLOTS];
		if (!slot.set)
		{
			slot.name = name;
			slot.id = (uint32_t) id;
			slot.set = true;
			break;
		}
	}

	if ((uint32_t) id < TYPE_COUNT)
		nameById[id].store(name);
	else
		printf("Constant %s out of bounds with %u!\n", name, (unsigned) id);
}

bool getTypeName(const char *name, Type &out)
{
	std::lock_guard<std::mutex> lock(nameMutex());

	uint32_t h = hashName(name);
	for (uint32_t i = 0; i < NAME_SLOTS; i++)
	{
		const NameSlot &slot = nameSlots[(h + i) % NAME_SLOTS];
		if (!slot.set)
			return false;
		if (strcmp(slot.name, name) == 0)
		{
			out = (Type) slot.id;
			return true;
		}
	}
	return false;
}

bool getTypeName(Type id, const char *&out)
{
	if ((uint32_t) id >= TYPE_COUNT)
		return false;
	const char *name = nameById[id].load();
	if (name == nullptr)
		return false;
	out = name;
	return true;
}

} // dido

/*
 * Finds values by name through hashing with linear probing, and names by value through a plain
 * array. The constructors fill both through add. Records are never removed, so a lookup can stop
 * at the first unset one.
 */
#pragma once

#include "types.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace dido
{

// Fixed two-way table between an enumeration T with N values and its names.
// Names are not copied: they must be string literals or live as long.
template <typename T, unsigned N>
class StringMap
{
public:
	struct Entry
	{
		const char *name;
		T value;
	};

	StringMap() : StringMap(nullptr, 0) {}

	StringMap(const Entry *entries, size_t count)
	{
		for (unsigned i = 0; i < N; i++)
			reverse[i] = nullptr;
		for (size_t i = 0; i < count; i++)
			add(entries[i].name, entries[i].value);
	}

	template <size_t M>
	explicit StringMap(const Entry (&entries)[M])
		: StringMap(entries, M)
	{
	}

	bool find(const char *name, T &out) const
	{
		uint32_t h = hashName(name);
		for (unsigned i = 0; i < MAX; i++)
		{
			const Record &r = records[(h + i) % MAX];
			if (!r.set)
				return false;
			if (strcmp(r.key, name) == 0)
			{
				out = r.value;
				return true;
			}
		}
		return false;
	}

	bool find(T value, const char *&out) const
	{
		// A negative value becomes a large index and fails the range check.
		unsigned index = (unsigned) value;
		if (index >= N || reverse[index] == nullptr)
			return false;
		out = reverse[index];
		return true;
	}

	bool add(const char *name, T value)
	{
		bool inserted = false;
		uint32_t h = hashName(name);
		for (unsigned i = 0; i < MAX; i++)
		{
			// Probing wraps around: with 8 records, a hash of 15 tries 7, then 0, then 1.
			Record &r = records[(h + i) % MAX];
			if (!r.set)
			{
				r.key = name;
				r.value = value;
				r.set = true;
				inserted = true;
				break;
			}
		}

		unsigned index = (unsigned) value;
		// When two names share a value, both are found, but the value gives back the one added
		// last.
		if (index < N)
			reverse[index] = name;
		else
		{
			printf("Constant %s out of bounds with %u!\n", name, index);
			return false;
		}
		return inserted;
	}

private:
	// With one name per value, half the records stay free, which keeps probes short.
	static const unsigned MAX = N * 2;

	struct Record
	{
		const char *key = nullptr;
		T value = T();
		bool set = false;
	};

	Record records[MAX];
	const char *reverse[N];
};

} // dido

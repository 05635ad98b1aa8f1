#pragma once

namespace dido
{

// NORETAIN takes over a reference the caller already owns (a new object).
enum class Acquire
{
	RETAIN,
	NORETAIN
};

// Owning pointer to a reference-counted object.
template <typename T>
class StrongRef
{
public:
	StrongRef() : object(nullptr) {}

	explicit StrongRef(T *obj) : object(obj)
	{
		if (object) object->retain();
	}

	StrongRef(T *obj, Acquire acquire) : object(obj)
	{
		if (object && acquire == Acquire::RETAIN) object->retain();
	}

	StrongRef(const StrongRef &other) : object(other.object)
	{
		if (object) object->retain();
	}

	StrongRef(StrongRef &&other) noexcept : object(other.object) { other.object = nullptr; }

	~StrongRef()
	{
		if (object) object->release();
	}

	StrongRef &operator=(const StrongRef &other)
	{
		set(other.object);
		return *this;
	}

	StrongRef &operator=(StrongRef &&other) noexcept
	{
		if (this != &other)
		{
			if (object) object->release();
			object = other.object;
			other.object = nullptr;
		}
		return *this;
	}

	// Retain first so re-setting the held object is safe.
	void set(T *obj)
	{
		if (obj) obj->retain();
		if (object) object->release();
		object = obj;
	}

	T *get() const { return object; }
	T *operator->() const { return object; }
	T &operator*() const { return *object; }
	explicit operator bool() const { return object != nullptr; }

private:
	T *object;
};

// Takes over the one reference a new object is born with.
template <typename T>
StrongRef<T> adopt(T *obj)
{
	return StrongRef<T>(obj, Acquire::NORETAIN);
}

} // dido

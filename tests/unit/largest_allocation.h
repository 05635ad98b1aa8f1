#pragma once

// The largest single block allocated while a LargestAllocation lives, seen
// through AddressSanitizer's allocation hooks. Without the sanitizer there is
// nothing to watch: available() answers false and tests skip that check.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define DIDO_TEST_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIDO_TEST_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef DIDO_TEST_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
	void (*free_hook)(const volatile void *));
#endif

namespace test_memory
{

inline std::atomic<size_t> &largestSeen()
{
	static std::atomic<size_t> bytes{0};
	return bytes;
}

inline std::atomic<bool> &watching()
{
	static std::atomic<bool> on{false};
	return on;
}

inline void onMalloc(const volatile void *, size_t size)
{
	if (!watching().load(std::memory_order_relaxed))
		return;
	size_t seen = largestSeen().load(std::memory_order_relaxed);
	while (size > seen && !largestSeen().compare_exchange_weak(seen, size))
	{
	}
}

inline void onFree(const volatile void *)
{
}

class LargestAllocation
{
public:
	LargestAllocation()
	{
		largestSeen() = 0;
		watching() = available();
	}

	~LargestAllocation()
	{
		watching() = false;
	}

	size_t bytes() const
	{
		return largestSeen().load();
	}

	static bool available()
	{
#ifdef DIDO_TEST_ALLOCATION_HOOKS
		static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
		return installed;
#else
		return false;
#endif
	}
};

} // test_memory

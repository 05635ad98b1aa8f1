/*
 * Runs startFirstBackend over lists of names paired with factories whose constructors throw or
 * succeed: the first instance that can be made is returned, and when none can, the collected
 * errors come out as one exception.
 */
#include "common/backends.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace dido;

namespace
{

struct Device
{
	virtual ~Device() {}
	virtual std::string name() const = 0;
};

struct Real : Device
{
	Real() { throw Exception("no device"); }
	std::string name() const override { return "real"; }
};

struct Null : Device
{
	std::string name() const override { return "null"; }
};

struct Spare : Device
{
	Spare() { throw Exception("never tried"); }
	std::string name() const override { return "spare"; }
};

} // anonymous

TEST(Backends, FirstThatStartsWins)
{
	const Backend<Device> backends[] = {
		{"real", newInstance<Real, Device>},
		{"null", newInstance<Null, Device>},
		{"spare", newInstance<Spare, Device>},
	};
	// Real throws and is passed over, then Null starts, so Spare's failure has no effect.
	Device *d = startFirstBackend("audio", backends);
	EXPECT_EQ(d->name(), "null");
	delete d;
}

TEST(Backends, ErrorsWhenNoneStarts)
{
	EXPECT_EQ(thrown([]() {
		const Backend<Device> one[] = {{"real", newInstance<Real, Device>}};
		delete startFirstBackend("audio", one);
	}), "no device");

	// With two candidates the message names each back end, while a lone one passes its error
	// through unchanged.
	EXPECT_EQ(thrown([]() {
		const Backend<Device> two[] = {{"real", newInstance<Real, Device>}, {"spare", newInstance<Spare, Device>}};
		delete startFirstBackend("audio", two);
	}), "No audio back end could start:\nreal: no device\nspare: never tried");
}

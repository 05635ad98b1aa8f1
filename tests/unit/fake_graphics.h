#pragma once

#include "modules/graphics/Graphics.h"

#include <string>
#include <vector>

// Stands in for the graphics module: records what the window and the event
// translation ask of it. Registered as the live graphics module while it lives.
class FakeGraphics : public dido::graphics::Graphics
{
public:
	FakeGraphics() { dido::Module::registerInstance(this); }

	const char *getName() const override { return "dido.graphics.fake"; }

	void setViewportSize(int width, int height) override { record("setViewportSize", width, height); }
	void setMode(int width, int height) override
	{
		record("setMode", width, height);
		active = true;
	}
	void unSetMode() override { calls.push_back("unSetMode"); }
	void setActive(bool enable) override
	{
		calls.push_back(enable ? "setActive(true)" : "setActive(false)");
		active = enable;
	}
	bool isActive() const override { return active; }

	std::vector<std::string> calls;
	bool active = false;

private:
	void record(const char *what, int w, int h)
	{
		calls.push_back(std::string(what) + "(" + std::to_string(w) + "," + std::to_string(h) + ")");
	}
};

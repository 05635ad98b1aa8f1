#pragma once

// What the window and the event module ask of the graphics module. Graphics
// implements it; they find it in the graphics slot, so neither depends on the
// graphics module (which itself depends on the window).

namespace dido
{

class Renderer
{
public:
	virtual ~Renderer() {}

	// Called by the window: after a context was made current, before it is
	// destroyed, and when the drawable's size changes.
	virtual void setMode(int width, int height) = 0;
	virtual void unSetMode() = 0;
	virtual void setViewportSize(int width, int height) = 0;
	// Called by the event module as the application leaves or enters the background.
	virtual void setActive(bool active) = 0;
	virtual bool isActive() const = 0;

	// The live graphics module, or null. Not retained: for the main thread,
	// which alone opens and closes graphics (and SDL's event watch, which runs
	// on it).
	static Renderer *live();
};

} // dido

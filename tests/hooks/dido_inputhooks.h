/* Test builds only: input and window events pushed into SDL's queue as the
 * device would send them, and a stand-in graphics module for games that run
 * without the renderer. */
#ifndef DIDO_INPUTHOOKS_H
#define DIDO_INPUTHOOKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* A finger event: kind 0 down, 1 up, 2 motion; positions normalised to 0..1. */
int zsim_push_touch(int kind, long long id, float x, float y, float dx, float dy, float pressure);

/* A key (down 1 or 0) with its SDL keycode and scancode; isrepeat marks a held key's repeat. */
int zsim_push_key(int down, int keycode, int scancode, int isrepeat);

/* A mouse button (down 1 or 0) or motion, in window units; fromtouch marks it as made from a touch. */
int zsim_push_mouse_button(int down, int button, int x, int y, int fromtouch);
int zsim_push_mouse_motion(int x, int y, int dx, int dy, int fromtouch);

/* A dropped path (SDL_DROPFILE) or dragged text (SDL_DROPTEXT); SDL owns the copy. */
int zsim_push_drop(const char *path, int istext);

/* A window event of the kind (SDL_WINDOWEVENT_*) for the engine's window. */
int zsim_push_window_event(int kind, int data1, int data2);

/* Resizes the window as the system would: its size changes, then it reports
 * the resize. */
int zsim_resize_window(int width, int height);

/* Registers a graphics module that only records: 1 when registered. */
int zsim_graphics_install(void);
int zsim_graphics_active(void);
/* Its calls since the last read, one a line ("setMode 640 480"). */
const char *zsim_graphics_calls(void);

/* A virtual joystick SDL sees as plugged in (gamepad 1: SDL's game-controller
 * type, mapped by SDL; 0: a plain stick with no mapping), with vendor and
 * product ids. Returns the hook's handle of it (0 or more), or -1. */
int zsim_joystick_attach(int gamepad, const char *name, int vendor, int product, int naxes, int nbuttons, int nhats);
/* Unplugs it; 1 on success. */
int zsim_joystick_detach(int handle);
/* Its state, as the device would report it on SDL's next update. */
int zsim_joystick_axis(int handle, int axis, int value);
int zsim_joystick_button(int handle, int button, int down);
int zsim_joystick_hat(int handle, int hat, int value);

/* A stand-in haptic device behind every joystick: the SDL_HAPTIC_* effects it
 * plays and its axis count; stopfails makes stopping a playing effect fail.
 * Installing again starts a new device (handles of the old one go stale). */
void zsim_haptic_install(unsigned int effects, int naxes, int stopfails);
/* Back to SDL's own haptics. */
void zsim_haptic_remove(void);
/* Moves its clock on. */
void zsim_haptic_advance(unsigned int ms);
/* What was asked of it since the last read, one call a line. */
const char *zsim_haptic_calls(void);

#ifdef __cplusplus
}
#endif

#endif

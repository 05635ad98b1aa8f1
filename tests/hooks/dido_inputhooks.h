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

#ifdef __cplusplus
}
#endif

#endif

// Every engine module, one line each. The build adds engine/modules/<name>/
// (whose CMakeLists.txt calls dido_add_module), and the root module preloads
// luaopen_dido_<name> as "dido.<name>". Not a header to include but a list:
// define DIDO_MODULE(name, NAME) first.
DIDO_MODULE(audio, AUDIO)
DIDO_MODULE(event, EVENT)
DIDO_MODULE(filesystem, FILESYSTEM)
DIDO_MODULE(font, FONT)
DIDO_MODULE(graphics, GRAPHICS)
DIDO_MODULE(image, IMAGE)
DIDO_MODULE(joystick, JOYSTICK)
DIDO_MODULE(keyboard, KEYBOARD)
DIDO_MODULE(math, MATH)
DIDO_MODULE(mouse, MOUSE)
DIDO_MODULE(physics, PHYSICS)
DIDO_MODULE(sound, SOUND)
DIDO_MODULE(system, SYSTEM)
DIDO_MODULE(thread, THREAD)
DIDO_MODULE(timer, TIMER)
DIDO_MODULE(touch, TOUCH)
DIDO_MODULE(video, VIDEO)
DIDO_MODULE(window, WINDOW)

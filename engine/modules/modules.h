// Every engine module, one line each. The build adds engine/modules/<name>/
// (whose CMakeLists.txt calls dido_add_module), and the root module preloads
// luaopen_dido_<name> as "dido.<name>". Not a header to include but a list:
// define DIDO_MODULE(name, NAME, threads) first. A MAIN_THREAD module belongs
// to the thread that owns the window, its GL context and the system's input:
// required from another thread, it is neither made nor registered there, and
// each of its functions and its objects' methods refuses to run.
DIDO_MODULE(audio, AUDIO, ANY_THREAD)
DIDO_MODULE(event, EVENT, ANY_THREAD)
DIDO_MODULE(filesystem, FILESYSTEM, ANY_THREAD)
DIDO_MODULE(font, FONT, ANY_THREAD)
DIDO_MODULE(graphics, GRAPHICS, MAIN_THREAD)
DIDO_MODULE(image, IMAGE, ANY_THREAD)
DIDO_MODULE(joystick, JOYSTICK, MAIN_THREAD)
DIDO_MODULE(keyboard, KEYBOARD, MAIN_THREAD)
DIDO_MODULE(math, MATH, ANY_THREAD)
DIDO_MODULE(mouse, MOUSE, MAIN_THREAD)
DIDO_MODULE(physics, PHYSICS, ANY_THREAD)
DIDO_MODULE(sound, SOUND, ANY_THREAD)
DIDO_MODULE(system, SYSTEM, ANY_THREAD)
DIDO_MODULE(thread, THREAD, ANY_THREAD)
DIDO_MODULE(timer, TIMER, ANY_THREAD)
DIDO_MODULE(touch, TOUCH, MAIN_THREAD)
DIDO_MODULE(video, VIDEO, ANY_THREAD)
DIDO_MODULE(window, WINDOW, MAIN_THREAD)

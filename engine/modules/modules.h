// Every engine module, one line each. The build adds engine/modules/<name>/
// (whose CMakeLists.txt calls dido_add_module), and the root module preloads
// luaopen_dido_<name> as "dido.<name>". Not a header to include but a list:
// define DIDO_MODULE(name) first.
DIDO_MODULE(audio)
DIDO_MODULE(event)
DIDO_MODULE(filesystem)
DIDO_MODULE(font)
DIDO_MODULE(graphics)
DIDO_MODULE(image)
DIDO_MODULE(joystick)
DIDO_MODULE(keyboard)
DIDO_MODULE(math)
DIDO_MODULE(mouse)
DIDO_MODULE(physics)
DIDO_MODULE(sound)
DIDO_MODULE(system)
DIDO_MODULE(thread)
DIDO_MODULE(timer)
DIDO_MODULE(touch)
DIDO_MODULE(video)
DIDO_MODULE(window)

// Stands in for SDL_CreateTexture in a program under test: no texture can be made.
extern "C" void* SDL_CreateTexture(void*, unsigned, int, int, int) { return nullptr; }

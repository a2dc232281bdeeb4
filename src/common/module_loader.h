// The program's own modules (the window driver, the MP4 encoder): code
// loaded only when it is needed, from where only whoever installed the
// program can have put it. An installed program takes a module from the
// library folder configured for its place, a program anywhere else (a build
// tree) from beside itself, never both; the file must be the running user's
// or root's, writable by nobody else, and an ELF file that holds every
// segment it declares. The checks and the loading are made on one opened
// file, so it cannot be swapped in between; each module is loaded under
// the name of its own descriptor, kept open while it is loaded.
#pragma once

#include <string>

// Loads the module `name` and returns its function `entry`; the module
// stays loaded until the process ends. Null, with `error` saying why
// (naming the file), when it is missing, refused or cannot be loaded.
void* LoadCheckedModule(const std::string& name, const char* entry, std::string& error);

// The program's modules (window driver, MP4 encoder), loaded when needed from
// where only the installer can put them: the configured library folder when
// installed, else beside the program, never both. The file must be the user's
// or root's, writable by nobody else, a whole ELF file; checked and loaded
// through one open descriptor, so it cannot be swapped in between.
#pragma once

#include <string>

// The module's function `entry`, loaded for good; null with `error` naming
// the file when it is missing, refused or unloadable.
void* LoadCheckedModule(const std::string& name, const char* entry, std::string& error);

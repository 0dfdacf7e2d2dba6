#include "core/shared_library.h"

#include <dlfcn.h>

void* bdfOpenSharedLibrary(const char* soname, const char* needed_for, std::string* error) {
    // RTLD_LOCAL: the library's symbols stay its own and cannot take the
    // place of another library's functions of the same name.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        *error = std::string(needed_for) + " needs " + soname + ", which cannot be loaded" +
                 (why ? std::string(" (") + why + ")" : std::string());
    }
    return library;
}

void* BdfSymbolBinder::symbol(const char* name) {
    void* address = dlsym(library_, name);
    if (!address && missing_.empty()) missing_ = std::string(soname_) + " lacks " + name;
    return address;
}

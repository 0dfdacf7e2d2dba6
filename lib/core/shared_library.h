// Libraries that only some formats need (the compressors, FreeType) are
// loaded when one of those formats is first used, by the name the dynamic
// linker knows them by (their soname): a program that never needs them
// starts without them, and runs where they are not installed.
#pragma once

#include <string>

// Opens the shared library `soname` (kept loaded until the program ends),
// or returns null with a reason that names the library and what needs it:
// "xz compression needs liblzma.so.5, which cannot be loaded (...)".
void* bdfOpenSharedLibrary(const char* soname, const char* needed_for, std::string* error);

// Looks up the functions of one opened library, noting the first that is
// missing.
class BdfSymbolBinder {
public:
    BdfSymbolBinder(void* library, const char* soname) : library_(library), soname_(soname) {}
    template <class Function>
    void bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }
    // Null (noted) when the library lacks `name`.
    void* symbol(const char* name);
    bool complete() const { return missing_.empty(); }
    // "liblzma.so.5 lacks lzma_code" or empty.
    const std::string& missing() const { return missing_; }

private:
    void* library_;
    const char* soname_;
    std::string missing_;
};

// A library's table of functions (`Api`, a record of function pointers),
// loaded once by its first user: `bind(binder, api)` fills it.  Meant for a
// function-local static, which C++ initialises once, thread-safely.
template <class Api>
class BdfLibraryApi {
public:
    template <class Bind>
    BdfLibraryApi(const char* soname, const char* needed_for, Bind bind) {
        void* library = bdfOpenSharedLibrary(soname, needed_for, &error_);
        if (!library) return;
        BdfSymbolBinder binder(library, soname);
        bind(binder, api_);
        if (binder.complete())
            ready_ = true;
        else
            error_ = std::string(needed_for) + " needs " + soname + ", but " + binder.missing();
    }
    // The table, or null with the reason in `error` (when given).
    const Api* get(std::string* error = nullptr) const {
        if (ready_) return &api_;
        if (error) *error = error_;
        return nullptr;
    }

private:
    Api api_{};
    std::string error_;
    bool ready_ = false;
};

// Binds api.NAME to the library's function NAME.
#define BDF_BIND_SYMBOL(binder, api, name) (binder).bind((api).name, #name)

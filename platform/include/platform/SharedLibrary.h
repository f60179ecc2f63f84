// A shared library bound by name at run time, the one way every part of the
// project does it: looked for in a folder first (the one next to the program
// or library that asks), then, unless that folder is the only place, wherever
// the system's loader looks. No Qt.
#pragma once

#include <cstring>
#include <string>

namespace platform {

enum class LibrarySearch {
    // The folder first (when one is given), then the loader's own search.
    FolderThenLoader,
    // The folder alone: a library of that name elsewhere is never taken.
    FolderOnly,
};

class SharedLibrary {
public:
    // fileName: a bare file name ("libzorv.so"), or a path, which the loader
    // takes as it is.
    explicit SharedLibrary(std::string fileName, std::string folder = {},
                           LibrarySearch search = LibrarySearch::FolderThenLoader);
    // Unloads the library unless keepLoaded() was called.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at the first call; later calls answer as the first
    // did, so a missing library is looked for once. True when it is loaded.
    bool load();
    // The address of the export name, loading the library first; null when
    // the library or the name is missing, and error() says why.
    void* symbol(const char* name);
    // The same as a function of type Fn.
    template <typename Fn>
    Fn function(const char* name);

    // Why the library could not be loaded or the last name not be found, in
    // the loader's words; empty after a success.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& fileName() const { return fileName_; }
    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }

    // Leaves the library mapped when this object goes: for a library whose
    // handlers or threads outlive it, or when unloading is not allowed there.
    void keepLoaded() { keep_ = true; }

private:
    // One attempt at a path; on failure error_ holds the loader's words.
    void* open(const std::string& path);

    std::string fileName_;
    std::string folder_;
    LibrarySearch search_;
    std::string error_;
    void* handle_ = nullptr;
    bool tried_ = false;
    bool keep_ = false;
};

// An address a loader handed out, as the function it is: the loaders give
// object pointers, the exports are functions of known types.
template <typename Fn>
Fn functionCast(void* address) {
    static_assert(sizeof(Fn) == sizeof(void*));
    Fn f = nullptr;
    std::memcpy(&f, &address, sizeof f);
    return f;
}

template <typename Fn>
Fn SharedLibrary::function(const char* name) {
    return functionCast<Fn>(symbol(name));
}

}  // namespace platform

#include "platform/SharedLibrary.h"

#ifdef _WIN32
#include "platform/WindowsApi.h"
#else
#include <dlfcn.h>
#endif

#include "platform/ModulePath.h"

namespace platform {
namespace {

// The loader's calls; each failure sets why in the loader's own words.
#ifdef _WIN32
std::string lastError(const std::string& what) {
    const DWORD code = GetLastError();
    char buf[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                                   sizeof buf, nullptr);
    std::string text(buf, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return what + ": " + (text.empty() ? "error " + std::to_string(code) : text);
}

void* openModule(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) why = lastError(path);
    return module;
}

void closeModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

void* findSymbol(void* handle, const char* name, const std::string& fileName, std::string& why) {
    const FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle), name);
    void* address = nullptr;
    static_assert(sizeof address == sizeof proc);
    std::memcpy(&address, &proc, sizeof address);
    if (address == nullptr) why = lastError(fileName + ": " + name);
    return address;
}
#else
std::string lastError(const std::string& fallback) {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : fallback;
}

void* openModule(const std::string& path, std::string& why) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) why = lastError(path + ": cannot be loaded");
    return handle;
}

void closeModule(void* handle) { ::dlclose(handle); }

void* findSymbol(void* handle, const char* name, const std::string& fileName, std::string& why) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) why = lastError(fileName + ": undefined symbol: " + name);
    return address;
}
#endif

}  // namespace

SharedLibrary::SharedLibrary(std::string fileName, std::string folder, LibrarySearch search)
    : fileName_(std::move(fileName)), folder_(std::move(folder)), search_(search) {}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr && !keep_) closeModule(handle_);
}

bool SharedLibrary::load() {
    if (tried_) return handle_ != nullptr;
    tried_ = true;
    if (!folder_.empty()) handle_ = openModule(joinPath(folder_, fileName_), error_);
    else if (search_ == LibrarySearch::FolderOnly) error_ = fileName_ + ": no folder to look in";
    if (handle_ == nullptr && search_ == LibrarySearch::FolderThenLoader) handle_ = openModule(fileName_, error_);
    if (handle_ != nullptr) error_.clear();
    return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) {
    if (!load()) return nullptr;
    error_.clear();
    return findSymbol(handle_, name, fileName_, error_);
}

}  // namespace platform

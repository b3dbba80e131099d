// The CD-reading library with its seven required entry points only, each passed on to the real
// library beside it: a library of an older kind, without the optional ones (sessions, codes,
// CD-Text, drive model, abort flag).

#include "cdread/cdread_abi.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// The real library's `name`, loaded from this library's own folder.
template <typename Fn> Fn Real(const char* name) {
    static void* const library = [] {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&Real<Fn>), &self) == 0 || self.dli_fname == nullptr)
            std::abort();
        std::string path = self.dli_fname;
        path.erase(path.rfind('/') + 1);
        return dlopen((path + kCdReadLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
    if (symbol == nullptr)
        std::abort();
    return reinterpret_cast<Fn>(symbol);
}

} // namespace

#define KORVALA_TEST_EXPORT extern "C" __attribute__((visibility("default")))

KORVALA_TEST_EXPORT uint32_t GetCDList(CDLIST* list) {
    return Real<GetCDListFn>("GetCDList")(list);
}
KORVALA_TEST_EXPORT uint32_t GetCDId(HCDROM cd, char* buf, int maxLen) {
    return Real<GetCDIdFn>("GetCDId")(cd, buf, maxLen);
}
KORVALA_TEST_EXPORT uint32_t ReadTOC(HCDROM cd, TOC* toc) {
    return Real<ReadTOCFn>("ReadTOC")(cd, toc);
}
KORVALA_TEST_EXPORT uint32_t ReadCDAudioLBA(HCDROM cd, TRACKBUF* buf) {
    return Real<ReadCDAudioLBAFn>("ReadCDAudioLBA")(cd, buf);
}
KORVALA_TEST_EXPORT uint32_t ModifyCDParms(HCDROM cd, int which, uint32_t value) {
    return Real<ModifyCDParmsFn>("ModifyCDParms")(cd, which, value);
}
KORVALA_TEST_EXPORT HCDROM GetCDHandle(GETCDHAND* request) {
    return Real<GetCDHandleFn>("GetCDHandle")(request);
}
KORVALA_TEST_EXPORT uint32_t CloseCDHandle(HCDROM cd) {
    return Real<CloseCDHandleFn>("CloseCDHandle")(cd);
}

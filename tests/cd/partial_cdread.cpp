// A CD-reading library that lacks ReadCDAudioLBA. The reader must refuse to bind it, so any
// call into it is a fault: each entry point aborts the test.

#include "cdread/cdread_abi.h"

#include <cstdlib>

extern "C" {
__attribute__((visibility("default"))) uint32_t GetCDList(CDLIST*) {
    std::abort();
}
__attribute__((visibility("default"))) uint32_t GetCDId(HCDROM, char*, int) {
    std::abort();
}
__attribute__((visibility("default"))) uint32_t ReadTOC(HCDROM, TOC*) {
    std::abort();
}
__attribute__((visibility("default"))) uint32_t ModifyCDParms(HCDROM, int, uint32_t) {
    std::abort();
}
__attribute__((visibility("default"))) HCDROM GetCDHandle(GETCDHAND*) {
    std::abort();
}
__attribute__((visibility("default"))) uint32_t CloseCDHandle(HCDROM) {
    std::abort();
}
}

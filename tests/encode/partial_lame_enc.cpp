// Test fixture: an encoder library that lacks one entry point (chosen at build time), for the
// binding's start-up check, or, built with all of them, one that refuses every stream.

#include "lame_enc/lame_enc_abi.h"

BE_ERR beInitStream(const BE_CONFIG*, uint32_t*, uint32_t*, HBE_STREAM*) {
    return BE_ERR_BAD_RECORD;
}
BE_ERR beEncodeChunk(HBE_STREAM, uint32_t, const int16_t*, uint8_t*, uint32_t*) {
    return BE_ERR_BAD_STREAM;
}
BE_ERR beDeinitStream(HBE_STREAM, uint8_t*, uint32_t*) {
    return BE_ERR_BAD_STREAM;
}
BE_ERR beCloseStream(HBE_STREAM) {
    return BE_ERR_BAD_STREAM;
}
#ifndef OMIT_WRITE_VBR_HEADER
BE_ERR beWriteVBRHeader(const char*) {
    return BE_ERR_NO_RESERVED_FRAME;
}
#endif
#ifndef OMIT_WRITE_INFO_TAG
BE_ERR beWriteInfoTag(HBE_STREAM, const char*) {
    return BE_ERR_NO_RESERVED_FRAME;
}
#endif
#ifndef OMIT_WRITE_INFO_TAG_FD
BE_ERR beWriteInfoTagFd(HBE_STREAM, int) {
    return BE_ERR_NO_RESERVED_FRAME;
}
#endif

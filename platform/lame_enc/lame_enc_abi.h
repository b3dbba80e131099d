#pragma once

/* C interface of libkorvala_lame_enc, the MP3 encoder library that the program loads at run
 * time. Every entry point returns BE_OK (0) on success and one of the BE_ERR_* codes otherwise.
 *
 * A stream encodes any number of output files one after the other: feed a file's PCM with
 * beEncodeChunk, end the file with beDeinitStream (its bytes complete that file), then feed
 * the next file. Each file is a complete MP3 of its own. beCloseStream ends the stream. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LAME_ENC_LIBRARY_NAME "libkorvala_lame_enc.so"

/* dwConfig value of the LAME form of the record, the only form this library takes. */
#define BE_CONFIG_LAME 256
#define BE_CONFIG_VERSION 1

/* Output sample rate, input sample rate and channel count of a zero record field. */
#define BE_DEFAULT_INPUT_RATE 44100
#define BE_DEFAULT_INPUT_CHANNELS 2

typedef uint32_t BE_ERR;
typedef uint32_t HBE_STREAM; /* 0 is never a valid stream */

enum {
    BE_OK = 0,
    BE_ERR_BAD_RECORD = 1,        /* null record, wrong dwConfig, version or size */
    BE_ERR_BAD_PARAMETERS = 2,    /* a field value the encoder cannot use */
    BE_ERR_NO_MORE_STREAMS = 3,   /* the stream table is full */
    BE_ERR_BAD_STREAM = 4,        /* unknown or closed stream handle */
    BE_ERR_BAD_ARGUMENT = 5,      /* null pointer, or more samples than one chunk holds */
    BE_ERR_ENCODER = 6,           /* the encoder failed on the data */
    BE_ERR_NO_RESERVED_FRAME = 7, /* the stream reserved no frame for a VBR or Info header */
    BE_ERR_OUT_OF_MEMORY = 8,
    BE_ERR_FILE = 9 /* the MP3 file could not be opened or written */
};

/* Channel modes of nMode. */
enum { BE_MODE_STEREO = 0, BE_MODE_JSTEREO = 1, BE_MODE_DUALCHANNEL = 2, BE_MODE_MONO = 3 };

/* nVbrMethod values; used only while bEnableVBR is TRUE. */
enum {
    BE_VBR_METHOD_NONE = -1,
    BE_VBR_METHOD_DEFAULT = 0,
    BE_VBR_METHOD_OLD = 1,
    BE_VBR_METHOD_NEW = 2,
    BE_VBR_METHOD_MTRH = 3,
    BE_VBR_METHOD_ABR = 4
};

/* nPreset values: -1 for none, else 1000 (telephone) to 10000 (studio) in steps of 1000. */
#define BE_PRESET_NONE (-1)

/* dwMpegVersion values. */
#define BE_MPEG2 0
#define BE_MPEG1 1

/* The configuration record, LAME form. Booleans are 1 (TRUE) or 0 (FALSE); a field at 0 takes
 * the default written beside it. */
typedef struct BE_CONFIG {
    uint32_t dwConfig;        /* BE_CONFIG_LAME */
    uint32_t dwStructVersion; /* BE_CONFIG_VERSION */
    uint32_t dwStructSize;    /* sizeof(BE_CONFIG) */

    uint32_t dwSampleRate;   /* rate of the MP3 written, Hz (0: 44100) */
    uint32_t dwReSampleRate; /* 0, or a rate that replaces dwSampleRate */
    int32_t nMode;           /* BE_MODE_*; mono downmixes a stereo input, a mono input stays mono */
    uint32_t dwBitrate;      /* CBR bitrate; the lowest bitrate of VBR; kbit/s (0: 128) */
    uint32_t dwMaxBitrate;   /* highest bitrate of VBR, kbit/s (0: no limit) */
    int32_t nPreset;         /* BE_PRESET_NONE or 1000..10000: kPresets in lame_enc.cpp */
    uint32_t dwMpegVersion;  /* BE_MPEG1 or BE_MPEG2; must match the output rate */
    uint32_t dwPsyModel;     /* LAME has one psychoacoustic model; any value uses it */
    uint32_t dwEmphasis;     /* 0 none, 1 50/15 us, 3 CCITT J.17 */

    int32_t bPrivate;
    int32_t bCRC;
    int32_t bCopyright;
    int32_t bOriginal;

    int32_t bWriteVBRHeader; /* TRUE: each file starts with a frame reserved for its Info/Xing
                                header, which beWriteInfoTag fills */
    int32_t bEnableVBR;
    int32_t nVBRQuality;   /* 0 (best) .. 9 (lowest); values outside are clamped */
    uint32_t dwVbrAbr_bps; /* ABR mean, bit/s (0: dwBitrate), kept to 8-320 kbit/s */
    int32_t nVbrMethod;    /* BE_VBR_METHOD_* */
    int32_t bNoRes;        /* TRUE: no bit reservoir */
    int32_t bStrictIso;
    int32_t nQuality; /* 0: the encoder's default; 1..10: algorithm quality 0 (best) .. 9 */

    uint32_t dwInputSampleRate; /* rate of the PCM given to the stream, Hz (0: 44100) */
    uint32_t nInputChannels;    /* 1 or 2 interleaved 16-bit channels (0: 2) */

    uint8_t btReserved[32]; /* zero */
} BE_CONFIG;

/* Opens a stream for the record. samplesPerChunk receives the largest count of 16-bit values
 * (all channels counted) that one beEncodeChunk takes; bufferSize the most bytes that one
 * beEncodeChunk or beDeinitStream writes. */
typedef BE_ERR (*BEINITSTREAM)(const BE_CONFIG* config, uint32_t* samplesPerChunk,
                               uint32_t* bufferSize, HBE_STREAM* stream);
/* Encodes `samples` interleaved 16-bit values (up to samplesPerChunk; any count, even one
 * that splits a sample pair) into output; outputBytes receives the bytes written. */
typedef BE_ERR (*BEENCODECHUNK)(HBE_STREAM stream, uint32_t samples, const int16_t* pcm,
                                uint8_t* output, uint32_t* outputBytes);
/* Ends the current output file: writes its last bytes to output. The stream then starts a new
 * file that shares nothing with the previous one. */
typedef BE_ERR (*BEDEINITSTREAM)(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
typedef BE_ERR (*BECLOSESTREAM)(HBE_STREAM stream);
/* beWriteInfoTag fills the Info/Xing frame (frame count, byte index, encoder delay and padding)
 * of the file the stream finished last with beDeinitStream, writing it in place over the frame
 * reserved at the start of the audio of `mp3FileName`, after any ID3v2 tag. Call it after
 * beDeinitStream and before the stream's next beEncodeChunk. When a frame of the file's bitrate
 * is too small to hold the header (constant bitrates of 56 kbit/s and less, depending on the
 * sample rate and mode) no frame is reserved, the file is complete without one and the call
 * answers BE_OK without writing. BE_ERR_NO_RESERVED_FRAME when the record did not ask for the
 * frame, the file had no audio, or the file holds no such frame;
 * BE_ERR_FILE when the file cannot be opened or written; BE_ERR_BAD_STREAM for an unknown
 * stream. beWriteVBRHeader, which names no stream, always reports BE_ERR_NO_RESERVED_FRAME. */
typedef BE_ERR (*BEWRITEVBRHEADER)(const char* mp3FileName);
typedef BE_ERR (*BEWRITEINFOTAG)(HBE_STREAM stream, const char* mp3FileName);
/* beWriteInfoTag on a file its writer holds open for reading and writing: the frame is put in
 * place through `fd`, whose file offset is left alone. BE_ERR_BAD_ARGUMENT for a negative fd
 * when a frame is due; BE_ERR_FILE when the descriptor cannot be written; the other answers as
 * beWriteInfoTag's. */
typedef BE_ERR (*BEWRITEINFOTAGFD)(HBE_STREAM stream, int fd);

/* The entry points, for code that links the library rather than loading it. */
#define LAME_ENC_API __attribute__((visibility("default")))
LAME_ENC_API BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samplesPerChunk,
                                 uint32_t* bufferSize, HBE_STREAM* stream);
LAME_ENC_API BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t samples, const int16_t* pcm,
                                  uint8_t* output, uint32_t* outputBytes);
LAME_ENC_API BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
LAME_ENC_API BE_ERR beCloseStream(HBE_STREAM stream);
LAME_ENC_API BE_ERR beWriteVBRHeader(const char* mp3FileName);
LAME_ENC_API BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* mp3FileName);
LAME_ENC_API BE_ERR beWriteInfoTagFd(HBE_STREAM stream, int fd);

#ifdef __cplusplus
}
#endif

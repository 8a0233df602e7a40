/* The encoder library's calling interface: five C entry points, looked up by
 * name at run time, with the caller removing the arguments (the platform's
 * plain C convention). Numbers in records are little-endian.
 *
 * Streams are independent; a library serves any thread, one call per stream
 * at a time. The records are described in docs/encoder-interface.md. */
#ifndef VENDLE2_ENCODER_INTERFACE_H_
#define VENDLE2_ENCODER_INTERFACE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the entry points the library exports. */
#if defined(_WIN32)
#define VENDLE_API __declspec(dllexport)
#else
#define VENDLE_API __attribute__((visibility("default")))
#endif

/* Size of the configuration record handed to beInitStream: 27 bytes for
 * record kind 0, 31 for kind 1, which adds the padding choice. */
#define VENDLE_CONFIG_SIZE 27
#define VENDLE_CONFIG_SIZE_1 31
/* Size of the version record that beVersion fills. */
#define VENDLE_VERSION_SIZE 268

/* Result codes of the entry points. */
#define VENDLE_OK 0u
#define VENDLE_BAD_CONFIG_KIND 1u    /* the record's kind is not 0 */
#define VENDLE_BAD_FREQUENCY 2u      /* no Layer II at this sampling frequency */
#define VENDLE_BAD_BITRATE 3u        /* bitrate not allowed for version and mode */
#define VENDLE_BAD_MODE 4u           /* mode other than 0, 1, 3 */
#define VENDLE_NO_STREAM_SLOT 5u     /* too many open streams */
#define VENDLE_BAD_STREAM 6u         /* unknown or closed stream handle */
#define VENDLE_BAD_ARGUMENT 7u       /* null pointer, sample count not whole */
#define VENDLE_ENGINE_FAILED 8u      /* the engine refused or failed */
#define VENDLE_NO_MEMORY 9u

/* Opens a stream. config points at VENDLE_CONFIG_SIZE bytes (VENDLE_CONFIG_SIZE_1
 * when its kind, the first field, is 1). On success stores
 * the number of 16-bit samples one chunk should hold (channels x 1152), the
 * output room each later call needs, and the stream handle. */
typedef uint32_t (*VendleInitStream)(const uint8_t* config, uint32_t* samplesPerChunk,
                                     uint32_t* minOutputBytes, uint32_t* stream);
/* Encodes sampleCount interleaved 16-bit samples; appends the MPEG bytes
 * produced at output (room: the minimum output size) and stores their count. */
typedef uint32_t (*VendleEncodeChunk)(uint32_t stream, uint32_t sampleCount,
                                      const int16_t* samples, uint8_t* output,
                                      uint32_t* produced);
/* Encodes what the stream still holds and stores the byte count; the stream
 * takes no more samples afterwards. */
typedef uint32_t (*VendleDeinitStream)(uint32_t stream, uint8_t* output, uint32_t* produced);
/* Frees the stream; the handle becomes invalid. */
typedef uint32_t (*VendleCloseStream)(uint32_t stream);
/* Fills a VENDLE_VERSION_SIZE-byte version record. */
typedef void (*VendleVersion)(uint8_t* record);

VENDLE_API uint32_t beInitStream(const uint8_t* config, uint32_t* samplesPerChunk,
                      uint32_t* minOutputBytes, uint32_t* stream);
VENDLE_API uint32_t beEncodeChunk(uint32_t stream, uint32_t sampleCount, const int16_t* samples,
                       uint8_t* output, uint32_t* produced);
VENDLE_API uint32_t beDeinitStream(uint32_t stream, uint8_t* output, uint32_t* produced);
VENDLE_API uint32_t beCloseStream(uint32_t stream);
VENDLE_API void beVersion(uint8_t* record);

#ifdef __cplusplus
}
#endif

#endif /* VENDLE2_ENCODER_INTERFACE_H_ */

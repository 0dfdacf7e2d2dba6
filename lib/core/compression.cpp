/*
 * Recognizes gzip, xz, bzip2 and zstd data by its first bytes, unpacks it, and compresses what is
 * written to a stdio stream. Each compression library is reached through a table of function
 * pointers filled at run time, so a missing library shows up as an error from set-up and not as a
 * program that fails to start. Decoders are pulled: the caller hands decode() input and output
 * spans, which it advances, and calls again until it reports Ended or Failed. Encoders are pushed:
 * stdio calls encoderWrite for data and encoderClose once at the end, which finishes the
 * compressed data and frees the encoder. Gzip data that is in memory as a whole also has a faster
 * one-shot path, which declines whatever it cannot handle and leaves it to the streaming decoder.
 */
#include "core/compression.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include <bzlib.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include "core/io.h"
#include "core/memory.h"
#include "core/shared_library.h"

namespace {

// ---------------------------------------------------------------------------
// The libraries, loaded when a format first needs them (the programs do not
// link them: a conversion of plain files starts without them).  Their
// sonames come from the build (QUORVIN_*_SONAME).

struct ZlibApi {
    // The members take their types from zlib.h through decltype, which does not evaluate its
    // operand, so naming the functions here creates no link-time reference to them. The two names
    // ending in an underscore are the real functions behind zlib's inflateInit2 and deflateInit2
    // macros; they also take the header's version and the size of z_stream.
    decltype(&::inflateInit2_) inflateInit2_;
    decltype(&::inflate) inflate;
    decltype(&::inflateReset) inflateReset;
    decltype(&::inflateEnd) inflateEnd;
    decltype(&::deflateInit2_) deflateInit2_;
    decltype(&::deflateBound) deflateBound;
    decltype(&::deflate) deflate;
    decltype(&::deflateEnd) deflateEnd;
};

// The table is a function-local static: it is built on the first call, once even with several
// threads, and later calls only ask it for the result. A null return means the library cannot be
// used. The other four loaders below work the same way.
const ZlibApi* zlibApi(std::string* error) {
    static const BdfLibraryApi<ZlibApi> api(QUORVIN_ZLIB_SONAME, "gzip compression",
                                            [](BdfSymbolBinder& b, ZlibApi& a) {
                                                // Each function of the struct needs its own line
                                                // here; one added to ZlibApi alone would not be
                                                // bound.
                                                BDF_BIND_SYMBOL(b, a, inflateInit2_);
                                                BDF_BIND_SYMBOL(b, a, inflate);
                                                BDF_BIND_SYMBOL(b, a, inflateReset);
                                                BDF_BIND_SYMBOL(b, a, inflateEnd);
                                                BDF_BIND_SYMBOL(b, a, deflateInit2_);
                                                BDF_BIND_SYMBOL(b, a, deflateBound);
                                                BDF_BIND_SYMBOL(b, a, deflate);
                                                BDF_BIND_SYMBOL(b, a, deflateEnd);
                                            });
    return api.get(error);
}

struct DeflateApi {
    decltype(&::libdeflate_alloc_compressor) libdeflate_alloc_compressor;
    decltype(&::libdeflate_free_compressor) libdeflate_free_compressor;
    decltype(&::libdeflate_gzip_compress_bound) libdeflate_gzip_compress_bound;
    decltype(&::libdeflate_gzip_compress) libdeflate_gzip_compress;
    decltype(&::libdeflate_zlib_compress_bound) libdeflate_zlib_compress_bound;
    decltype(&::libdeflate_zlib_compress) libdeflate_zlib_compress;
    decltype(&::libdeflate_alloc_decompressor) libdeflate_alloc_decompressor;
    decltype(&::libdeflate_free_decompressor) libdeflate_free_decompressor;
    decltype(&::libdeflate_gzip_decompress_ex) libdeflate_gzip_decompress_ex;
};

// Serves GzipEncoder, bdfZlibCompress and bdfInflateGzip. The last passes a null `error`, since it
// falls back without telling why.
const DeflateApi* deflateApi(std::string* error) {
    static const BdfLibraryApi<DeflateApi> api(
        QUORVIN_LIBDEFLATE_SONAME, "gzip compression", [](BdfSymbolBinder& b, DeflateApi& a) {
            BDF_BIND_SYMBOL(b, a, libdeflate_alloc_compressor);
            BDF_BIND_SYMBOL(b, a, libdeflate_free_compressor);
            BDF_BIND_SYMBOL(b, a, libdeflate_gzip_compress_bound);
            BDF_BIND_SYMBOL(b, a, libdeflate_gzip_compress);
            BDF_BIND_SYMBOL(b, a, libdeflate_zlib_compress_bound);
            BDF_BIND_SYMBOL(b, a, libdeflate_zlib_compress);
            BDF_BIND_SYMBOL(b, a, libdeflate_alloc_decompressor);
            BDF_BIND_SYMBOL(b, a, libdeflate_free_decompressor);
            BDF_BIND_SYMBOL(b, a, libdeflate_gzip_decompress_ex);
        });
    return api.get(error);
}

struct LzmaApi {
    decltype(&::lzma_stream_decoder) lzma_stream_decoder;
    decltype(&::lzma_easy_encoder) lzma_easy_encoder;
    decltype(&::lzma_code) lzma_code;
    decltype(&::lzma_end) lzma_end;
};

const LzmaApi* lzmaApi(std::string* error) {
    static const BdfLibraryApi<LzmaApi> api(QUORVIN_LZMA_SONAME, "xz compression",
                                            [](BdfSymbolBinder& b, LzmaApi& a) {
                                                BDF_BIND_SYMBOL(b, a, lzma_stream_decoder);
                                                BDF_BIND_SYMBOL(b, a, lzma_easy_encoder);
                                                BDF_BIND_SYMBOL(b, a, lzma_code);
                                                BDF_BIND_SYMBOL(b, a, lzma_end);
                                            });
    return api.get(error);
}

struct Bzip2Api {
    decltype(&::BZ2_bzDecompressInit) BZ2_bzDecompressInit;
    decltype(&::BZ2_bzDecompress) BZ2_bzDecompress;
    decltype(&::BZ2_bzDecompressEnd) BZ2_bzDecompressEnd;
    decltype(&::BZ2_bzCompressInit) BZ2_bzCompressInit;
    decltype(&::BZ2_bzCompress) BZ2_bzCompress;
    decltype(&::BZ2_bzCompressEnd) BZ2_bzCompressEnd;
};

const Bzip2Api* bzip2Api(std::string* error) {
    static const BdfLibraryApi<Bzip2Api> api(QUORVIN_BZIP2_SONAME, "bzip2 compression",
                                             [](BdfSymbolBinder& b, Bzip2Api& a) {
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzDecompressInit);
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzDecompress);
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzDecompressEnd);
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzCompressInit);
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzCompress);
                                                 BDF_BIND_SYMBOL(b, a, BZ2_bzCompressEnd);
                                             });
    return api.get(error);
}

// The error functions are part of the table because zstd returns sizes and errors in the same
// size_t, and ZSTD_isError is what tells them apart.
struct ZstdApi {
    decltype(&::ZSTD_isError) ZSTD_isError;
    decltype(&::ZSTD_getErrorName) ZSTD_getErrorName;
    decltype(&::ZSTD_createDStream) ZSTD_createDStream;
    decltype(&::ZSTD_freeDStream) ZSTD_freeDStream;
    decltype(&::ZSTD_DCtx_setParameter) ZSTD_DCtx_setParameter;
    decltype(&::ZSTD_decompressStream) ZSTD_decompressStream;
    decltype(&::ZSTD_createCCtx) ZSTD_createCCtx;
    decltype(&::ZSTD_freeCCtx) ZSTD_freeCCtx;
    decltype(&::ZSTD_CCtx_setParameter) ZSTD_CCtx_setParameter;
    decltype(&::ZSTD_compressStream2) ZSTD_compressStream2;
};

const ZstdApi* zstdApi(std::string* error) {
    static const BdfLibraryApi<ZstdApi> api(QUORVIN_ZSTD_SONAME, "zstd compression",
                                            [](BdfSymbolBinder& b, ZstdApi& a) {
                                                BDF_BIND_SYMBOL(b, a, ZSTD_isError);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_getErrorName);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_createDStream);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_freeDStream);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_DCtx_setParameter);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_decompressStream);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_createCCtx);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_freeCCtx);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_CCtx_setParameter);
                                                BDF_BIND_SYMBOL(b, a, ZSTD_compressStream2);
                                            });
    return api.get(error);
}

// What xz and zstd data may ask of memory for its dictionary or window:
// `xz -9` needs 65 MB, zstd(1) itself reads windows up to 128 MB unless
// told otherwise.
constexpr uint64_t kDecoderMemoryLimit = uint64_t(128) << 20;
// zstd takes its limit as a power of two: 1 << 27 is the same number of bytes as the 128 << 20 of
// kDecoderMemoryLimit, so the two have to be changed together.
constexpr int kZstdWindowLogMax = 27;  // 128 MB

// One call's worth of a span for libraries that count in unsigned int.
constexpr size_t kLibraryChunk = size_t(1) << 30;

// The size is compared first, so that input shorter than the magic number gives false and is not
// read past its end.
bool startsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// ---------------------------------------------------------------------------
// Decoders

class GzipDecoder : public BdfDecoder {
public:
    // inflateEnd may only follow a successful inflateInit2_, which is what ready_ records; a
    // decoder whose init failed has nothing to release.
    ~GzipDecoder() override {
        if (ready_) z_->inflateEnd(&stream_);
    }
    bool init(std::string* error) {
        z_ = zlibApi(error);
        if (!z_) return false;
        // 15 + 16: gzip members only (the magic number was seen), with their
        // CRC and length checked at the end of each.
        if (z_->inflateInit2_(&stream_, 15 + 16, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) {
            *error = "cannot set up gzip decompression";
            return false;
        }
        ready_ = true;
        return true;
    }
    // Consumes from the front of `input` and fills the front of `output`, moving both spans
    // forward. More asks for another call with further input or with fresh room; Ended comes only
    // between members and once `input_ended` is set, so a file cut inside a member is an error.
    Step decode(std::span<const uint8_t>* input, std::span<uint8_t>* output,
                bool input_ended) override {
        for (;;) {
            // This check comes before the one for output room, so that the end is reported even
            // when the last member filled the output exactly.
            if (between_members_) {
                // gzip(1) reads members one after the other and skips zero
                // bytes of padding at the end.
                while (!input->empty() && input->front() == 0) {
                    *input = input->subspan(1);
                    // Remembered across calls, since the padding may run over the end of one input
                    // span and garbage may follow in the next. After padding even another valid
                    // member is refused.
                    padded_ = true;
                }
                if (input->empty()) return input_ended ? Step::Ended : Step::More;
                // Only the first magic byte is tested here, because the second may not have
                // arrived yet; inflate itself checks the rest of the header.
                if (padded_ || input->front() != 0x1f)
                    return fail("gzip data: trailing garbage after the compressed data");
                // Prepares for the next member while keeping the allocated state and the gzip-only
                // setting made in init.
                z_->inflateReset(&stream_);
                between_members_ = false;
            }
            if (output->empty()) return Step::More;
            stream_.next_in = const_cast<Bytef*>(input->data());
            // zlib counts in unsigned int, so a larger span is offered in pieces of 1 GiB; the
            // loop comes back for the rest.
            stream_.avail_in = static_cast<uInt>(std::min(input->size(), kLibraryChunk));
            stream_.next_out = output->data();
            stream_.avail_out = static_cast<uInt>(std::min(output->size(), kLibraryChunk));
            const uInt had_in = stream_.avail_in, had_out = stream_.avail_out;
            const int rc = z_->inflate(&stream_, Z_NO_FLUSH);
            // zlib counts the avail fields down, so the differences are what this call consumed
            // and produced.
            const size_t used = had_in - stream_.avail_in, made = had_out - stream_.avail_out;
            *input = input->subspan(used);
            *output = output->subspan(made);
            if (rc == Z_STREAM_END) {
                between_members_ = true;
                // Not yet the end: the remaining input may be padding or another member, which the
                // top of the loop decides.
                continue;
            }
            // Z_BUF_ERROR only says that no progress was possible with these buffers; it is not
            // fatal, and the checks below find out which side was short.
            if (rc == Z_OK || rc == Z_BUF_ERROR) {
                // Room left in the output shows that zlib had nothing more to deliver, so the
                // missing part must be input. With a full output the verdict has to wait for a
                // call with more room.
                if (input->empty() && input_ended && !output->empty())
                    return fail("gzip data: unexpected end of file");
                if (input->empty() || output->empty()) return Step::More;
                // Both buffers have something to offer and nothing moved: without this check the
                // loop would spin forever.
                if (used == 0 && made == 0) return fail("gzip data: corrupt compressed data");
                continue;
            }
            return fail(std::string("gzip data: ") + reason(rc));
        }
    }

private:
    // zlib's words for a failed check, in gzip(1)'s.
    const char* reason(int rc) const {
        // Tested before msg, which may be null or say nothing about memory.
        if (rc == Z_MEM_ERROR) return "out of memory";
        if (!stream_.msg) return "corrupt compressed data";
        if (std::strcmp(stream_.msg, "incorrect data check") == 0) return "crc error";
        if (std::strcmp(stream_.msg, "incorrect length check") == 0) return "length error";
        return stream_.msg;
    }
    // Null until init; also the way to every zlib call, including the one in the destructor.
    const ZlibApi* z_ = nullptr;
    z_stream stream_{};
    bool ready_ = false;
    // False at the start, so empty input is not taken for a finished file: inflate makes no
    // progress on it and decode reports an unexpected end.
    bool between_members_ = false;
    bool padded_ = false;
};

class XzDecoder : public BdfDecoder {
public:
    // lzma_end accepts a stream that holds nothing but LZMA_STREAM_INIT, so a failed set-up needs
    // no flag of its own; only the library must have been loaded.
    ~XzDecoder() override {
        if (xz_) xz_->lzma_end(&stream_);
    }
    bool init(std::string* error) {
        xz_ = lzmaApi(error);
        if (!xz_) return false;
        // Concatenated streams and stream padding as xz(1) reads them.
        if (xz_->lzma_stream_decoder(&stream_, kDecoderMemoryLimit, LZMA_CONCATENATED) != LZMA_OK) {
            *error = "cannot set up xz decompression";
            return false;
        }
        return true;
    }
    // The same contract as the gzip decoder, but liblzma handles stream boundaries and padding
    // itself, so no state between streams is kept here.
    Step decode(std::span<const uint8_t>* input, std::span<uint8_t>* output,
                bool input_ended) override {
        for (;;) {
            if (output->empty()) return Step::More;
            stream_.next_in = input->data();
            // liblzma counts in size_t, so the spans are passed whole, without the 1 GiB pieces
            // the zlib and bzip2 decoders need.
            stream_.avail_in = input->size();
            stream_.next_out = output->data();
            stream_.avail_out = output->size();
            // LZMA_FINISH is required for the end to be seen: with LZMA_CONCATENATED liblzma
            // returns LZMA_STREAM_END only after it has been told that no further stream can
            // follow.
            const lzma_ret rc = xz_->lzma_code(&stream_, input_ended ? LZMA_FINISH : LZMA_RUN);
            *input = input->subspan(input->size() - stream_.avail_in);
            *output = output->subspan(output->size() - stream_.avail_out);
            switch (rc) {
                case LZMA_STREAM_END:
                    return Step::Ended;
                case LZMA_OK:
                    // With input left, or none to come, the loop goes on until the output is full,
                    // the stream ends or liblzma reports that it is stuck.
                    if (input->empty() && !input_ended) return Step::More;
                    continue;  // liblzma says LZMA_BUF_ERROR when it cannot go on
                // Returned when repeated calls make no progress. The output had room at the top of
                // the loop, so what lacks is input: an error if there is no more, a reason to ask
                // for it otherwise.
                case LZMA_BUF_ERROR:
                    if (input_ended) return fail("xz data: unexpected end of input");
                    return Step::More;
                // The dictionary size is set by whoever compressed the data, so this depends on
                // the file and not on how much memory is free. The message gives the limit as 128
                // MB.
                case LZMA_MEMLIMIT_ERROR:
                    return fail("xz data: needs more than " +
                                std::to_string(kDecoderMemoryLimit >> 20) +
                                " MB of memory to decompress");
                case LZMA_FORMAT_ERROR:
                    return fail("xz data: file format not recognized");
                case LZMA_OPTIONS_ERROR:
                    return fail("xz data: unsupported options");
                case LZMA_DATA_ERROR:
                    return fail("xz data: compressed data is corrupt");
                case LZMA_MEM_ERROR:
                    return fail("xz data: out of memory");
                default:
                    return fail("xz data: cannot decompress");
            }
        }
    }

private:
    const LzmaApi* xz_ = nullptr;
    // liblzma requires this initial value before the first call on a stream; lzma_end in the
    // destructor relies on it too.
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

class Bzip2Decoder : public BdfDecoder {
public:
    ~Bzip2Decoder() override {
        if (ready_) bz_->BZ2_bzDecompressEnd(&stream_);
    }
    // Also called by decode for each further stream, which is why it must leave the object as good
    // as new apart from later_stream_ and between_streams_.
    bool init(std::string* error) {
        bz_ = bzip2Api(error);
        if (!bz_) return false;
        // Clears the counters and pointers of an earlier stream; null allocator fields make
        // libbzip2 use malloc and free.
        stream_ = bz_stream{};
        // The zeros ask for no diagnostics and for the normal algorithm instead of the slower one
        // that saves memory.
        ready_ = bz_->BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
        if (!ready_) *error = "cannot set up bzip2 decompression";
        return ready_;
    }
    Step decode(std::span<const uint8_t>* input, std::span<uint8_t>* output,
                bool input_ended) override {
        for (;;) {
            if (between_streams_) {
                // bzip2(1) reads concatenated streams.
                if (input->empty()) return input_ended ? Step::Ended : Step::More;
                // libbzip2 has no call to reset a stream, so the finished one is released and a
                // new one set up. This happens only when input is at hand, so a file with one
                // stream never pays for a second.
                bz_->BZ2_bzDecompressEnd(&stream_);
                // Cleared before init, so that the destructor does not release the same stream
                // twice if setting up the new one fails.
                ready_ = false;
                std::string error;
                if (!init(&error)) return fail("bzip2 data: " + error);
                between_streams_ = false;
                later_stream_ = true;
            }
            if (output->empty()) return Step::More;
            stream_.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(input->data()));
            // libbzip2 counts in unsigned int as well; see the same limit in the gzip decoder.
            stream_.avail_in = static_cast<unsigned>(std::min(input->size(), kLibraryChunk));
            stream_.next_out = reinterpret_cast<char*>(output->data());
            stream_.avail_out = static_cast<unsigned>(std::min(output->size(), kLibraryChunk));
            const unsigned had_in = stream_.avail_in, had_out = stream_.avail_out;
            const int rc = bz_->BZ2_bzDecompress(&stream_);
            const size_t used = had_in - stream_.avail_in, made = had_out - stream_.avail_out;
            *input = input->subspan(used);
            *output = output->subspan(made);
            switch (rc) {
                case BZ_STREAM_END:
                    // The remaining input is looked at in the next round, which either finds the
                    // end or starts another stream.
                    between_streams_ = true;
                    continue;
                case BZ_OK:
                    // As for gzip, room left in the output proves that input is what is missing.
                    if (input->empty() && input_ended && !output->empty())
                        return fail("bzip2 data: file ends unexpectedly");
                    if (input->empty() || output->empty()) return Step::More;
                    // No progress although both sides had something to offer; going on would loop
                    // without end.
                    if (used == 0 && made == 0) return fail("bzip2 data: corrupt compressed data");
                    continue;
                case BZ_DATA_ERROR:
                    return fail("bzip2 data: data integrity (CRC) error in data");
                // Bytes after a complete stream are given to a new one, whose header check then
                // fails; later_stream_ tells that case from a file that was not bzip2 at all.
                case BZ_DATA_ERROR_MAGIC:
                    return fail(later_stream_
                                    ? "bzip2 data: trailing garbage after the compressed data"
                                    : "bzip2 data: bad magic number");
                case BZ_MEM_ERROR:
                    return fail("bzip2 data: out of memory");
                default:
                    return fail("bzip2 data: cannot decompress");
            }
        }
    }

private:
    const Bzip2Api* bz_ = nullptr;
    bz_stream stream_{};
    bool ready_ = false;
    bool between_streams_ = false;
    // Set once a second stream has been started and not cleared again; it only chooses the wording
    // of an error.
    bool later_stream_ = false;
};

class ZstdDecoder : public BdfDecoder {
public:
    // stream_ is still null if ZSTD_createDStream failed, and zstd accepts a null pointer here.
    ~ZstdDecoder() override {
        if (zstd_) zstd_->ZSTD_freeDStream(stream_);
    }
    bool init(std::string* error) {
        zstd_ = zstdApi(error);
        if (!zstd_) return false;
        stream_ = zstd_->ZSTD_createDStream();
        if (!stream_ || zstd_->ZSTD_isError(zstd_->ZSTD_DCtx_setParameter(
                            stream_, ZSTD_d_windowLogMax, kZstdWindowLogMax))) {
            *error = "cannot set up zstd decompression";
            return false;
        }
        return true;
    }
    // One decoder context reads all frames: after a finished frame, the next call with input
    // begins a new one by itself, so there is no reset as in the gzip decoder.
    Step decode(std::span<const uint8_t>* input, std::span<uint8_t>* output,
                bool input_ended) override {
        for (;;) {
            // zstd(1) reads frames one after the other (skippable ones too).
            if (frame_done_ && input->empty()) return input_ended ? Step::Ended : Step::More;
            if (output->empty()) return Step::More;
            // zstd reports progress through the pos fields, which start at 0 in each round because
            // the spans have already been moved past the earlier bytes.
            ZSTD_inBuffer in{input->data(), input->size(), 0};
            ZSTD_outBuffer out{output->data(), output->size(), 0};
            const size_t rc = zstd_->ZSTD_decompressStream(stream_, &out, &in);
            *input = input->subspan(in.pos);
            *output = output->subspan(out.pos);
            if (zstd_->ZSTD_isError(rc))
                return fail(std::string("zstd data: ") + zstd_->ZSTD_getErrorName(rc));
            // Zero means that a frame is complete and all of its output delivered; other values
            // that are not errors merely hint at how much input to pass next.
            frame_done_ = rc == 0;
            // Back to the top, where empty input means the end or a wait, and more input is read
            // as the next frame.
            if (frame_done_) continue;
            // Room left over means that everything decodable came out.
            if (input->empty() && input_ended && !output->empty())
                return fail("zstd data: unexpected end of file");
            if (input->empty() || output->empty()) return Step::More;
            // Guards against an endless loop when zstd neither reads nor writes.
            if (in.pos == 0 && out.pos == 0) return fail("zstd data: corrupt compressed data");
        }
    }

private:
    const ZstdApi* zstd_ = nullptr;
    ZSTD_DStream* stream_ = nullptr;
    bool frame_done_ = false;
};

// Creates and sets up one decoder, turning init's message into a failed result. A decoder that was
// only partly set up is destroyed here, so every destructor above has to cope with a failed init.
template <class Decoder>
BdfResult<std::unique_ptr<BdfDecoder>> makeDecoder() {
    auto decoder = std::make_unique<Decoder>();
    std::string error;
    if (!decoder->init(&error)) return bdfFailure(error);
    return std::unique_ptr<BdfDecoder>(std::move(decoder));
}

// ---------------------------------------------------------------------------
// Encoders behind a FILE*

// Compresses into `fd`.  run() takes all of `data`; with `finish` it ends
// the compressed data.  False with errno set on a failure.
class Encoder {
public:
    // Takes ownership of `fd`: it is closed by close_descriptor or else by the destructor.
    explicit Encoder(int fd) : fd_(fd) {}
    virtual ~Encoder() {
        // Still open only if close_descriptor was not called, as when init or fopencookie failed;
        // an error of this close goes unreported.
        if (fd_ >= 0) ::close(fd_);
    }
    // False with the reason in `error` when the library cannot be loaded
    // or set up.
    virtual bool init(std::string* error) = 0;
    // May be called any number of times with `finish` false and then once with it true, usually
    // with empty data. Output may be held back until that last call.
    virtual bool run(std::span<const uint8_t> data, bool finish) = 0;
    // Closes the descriptor; false with errno set.
    bool close_descriptor() {
        // fd_ is cleared before the close, so that the destructor does not close the number again,
        // even after a failure; by then it might belong to another file.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

protected:
    // Writes the first `size` bytes of the output buffer.
    bool emit(size_t size) { return size == 0 || bdfWriteAll(fd_, buffer_.data(), size); }
    // Library errors do not set errno, yet stdio callers learn of failures only through it.
    // Returns false so that a caller can set the code and leave in one statement.
    static bool library_failed(int code = EIO) {
        errno = code;
        return false;
    }
    int fd_;
    // 64 KiB of room for compressed output, refilled in a loop and passed on by emit. GzipEncoder
    // does not use it, as it produces its output in one piece.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 16);
};

// `data` in one gzip member by zlib at its default level; empty on a failure.
std::vector<uint8_t> zlibGzip(const ZlibApi& z, std::span<const uint8_t> data) {
    // Zero-initialized, so that zlib uses its own allocators.
    z_stream stream{};
    if (data.size() > kLibraryChunk ||
        z.deflateInit2_(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY,
                        ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK)
        return {};
    // deflateBound gives the most that the data can take up, so one deflate call with Z_FINISH is
    // enough and no output loop is needed.
    std::vector<uint8_t> packed(z.deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool done = z.deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Cut to the length really written, or to nothing, which the caller takes as a failure.
    packed.resize(done ? stream.total_out : 0);
    z.deflateEnd(&stream);
    return packed;
}

// libdeflate compresses a whole buffer only: the data is kept until the close.
class GzipEncoder : public Encoder {
public:
    using Encoder::Encoder;
    ~GzipEncoder() override {
        if (deflate_) deflate_->libdeflate_free_compressor(compressor_);
    }
    bool init(std::string* error) override {
        // zlib too: it may do better on a few bytes, and the output must not
        // depend on which libraries happen to be installed.
        deflate_ = deflateApi(error);
        // If libdeflate is missing, zlib is not tried and `error` keeps the first reason.
        z_ = deflate_ ? zlibApi(error) : nullptr;
        if (!z_) return false;
        // A null compressor leaves `error` empty; bdfOpenCompressingWriter reports that as lack of
        // memory.
        compressor_ = deflate_->libdeflate_alloc_compressor(kGzipLevel);
        return compressor_ != nullptr;
    }
    // Until `finish` the data is merely collected, so memory use grows with the file, and an error
    // in writing the output first shows at the close.
    bool run(std::span<const uint8_t> data, bool finish) override {
        // Called from the C library's stream code: nothing may be thrown through it.
        try {
            // Appending may throw when memory runs out, which the handler below turns into ENOMEM.
            plain_.insert(plain_.end(), data.begin(), data.end());
            if (!finish) return true;
            std::vector<uint8_t> packed(
                deflate_->libdeflate_gzip_compress_bound(compressor_, plain_.size()));
            packed.resize(deflate_->libdeflate_gzip_compress(
                compressor_, plain_.data(), plain_.size(), packed.data(), packed.size()));
            // libdeflate returns 0 when the output does not fit its buffer; a valid gzip member
            // has at least a header and a trailer, so empty always means failure. It also makes
            // the index below valid.
            if (packed.empty()) return library_failed();
            // The header's system field says Unix, as gzip(1) and zlib write
            // it here (libdeflate says "unknown"); no check covers it.
            constexpr size_t kGzipOsField = 9;
            constexpr uint8_t kGzipOsUnix = 3;
            packed[kGzipOsField] = kGzipOsUnix;
            // On a few bytes libdeflate's blocks can come out a little
            // longer than zlib's; there trying both costs nothing.
            if (plain_.size() < kSmallData) {
                // zlib's result is a bonus: if it fails or is not strictly smaller, libdeflate's
                // stays. A file of 70,000 bytes is past the 65,536 limit and skips this step.
                std::vector<uint8_t> by_zlib = zlibGzip(*z_, plain_);
                if (!by_zlib.empty() && by_zlib.size() < packed.size()) packed.swap(by_zlib);
            }
            // Assigning a new vector releases the uncompressed data before the write; clear()
            // would keep the memory.
            plain_ = std::vector<uint8_t>();
            return bdfWriteAll(fd_, packed.data(), packed.size());
        } catch (const std::bad_alloc&) {
            return library_failed(ENOMEM);
        }
    }

private:
    // libdeflate's default: smaller output than zlib's default level, in
    // about a third of its time.
    static constexpr int kGzipLevel = 6;
    static constexpr size_t kSmallData = size_t(64) << 10;
    const DeflateApi* deflate_ = nullptr;
    const ZlibApi* z_ = nullptr;
    libdeflate_compressor* compressor_ = nullptr;
    // Everything written so far, uncompressed.
    std::vector<uint8_t> plain_;
};

class XzEncoder : public Encoder {
public:
    using Encoder::Encoder;
    ~XzEncoder() override {
        if (xz_) xz_->lzma_end(&stream_);
    }
    // Uses the default preset and the CRC64 check. If the set-up fails after the library was
    // loaded, `error` stays empty.
    bool init(std::string* error) override {
        xz_ = lzmaApi(error);
        return xz_ &&
               xz_->lzma_easy_encoder(&stream_, LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64) == LZMA_OK;
    }
    bool run(std::span<const uint8_t> data, bool finish) override {
        // Set once, outside the loop, because lzma_code advances these fields itself; only the
        // output buffer is offered anew in each round.
        stream_.next_in = data.data();
        stream_.avail_in = data.size();
        for (;;) {
            stream_.next_out = buffer_.data();
            stream_.avail_out = buffer_.size();
            const lzma_ret rc = xz_->lzma_code(&stream_, finish ? LZMA_FINISH : LZMA_RUN);
            if (rc != LZMA_OK && rc != LZMA_STREAM_END)
                return library_failed(rc == LZMA_MEM_ERROR ? ENOMEM : EIO);
            // Whatever this round produced is written before the end is tested, since the final
            // call may deliver bytes too.
            if (!emit(buffer_.size() - stream_.avail_out)) return false;
            // When finishing, consumed input is not enough: liblzma still holds data and has to be
            // called until it reports the end. Otherwise it is done once the input is taken, and
            // what it holds comes out later.
            if (finish ? rc == LZMA_STREAM_END : stream_.avail_in == 0) return true;
        }
    }

private:
    const LzmaApi* xz_ = nullptr;
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

class Bzip2Encoder : public Encoder {
public:
    using Encoder::Encoder;
    ~Bzip2Encoder() override {
        if (ready_) bz_->BZ2_bzCompressEnd(&stream_);
    }
    bool init(std::string* error) override {
        bz_ = bzip2Api(error);
        // 9 selects the largest block size, 900,000 bytes; the zeros mean no diagnostics and the
        // default work factor.
        ready_ = bz_ && bz_->BZ2_bzCompressInit(&stream_, 9, 0, 0) == BZ_OK;
        return ready_;
    }
    bool run(std::span<const uint8_t> data, bool finish) override {
        // A do loop, because the close passes empty data with `finish` set, and that one round is
        // what ends the stream.
        do {
            const size_t chunk = std::min(data.size(), kLibraryChunk);
            // Only the final piece may carry BZ_FINISH, as no input can be added after it. With
            // `finish` and 2.5 GiB of data the pieces are 1, 1 and 0.5 GiB, and just the third is
            // `last`.
            const bool last = finish && chunk == data.size();
            stream_.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data.data()));
            stream_.avail_in = static_cast<unsigned>(chunk);
            for (;;) {
                stream_.next_out = reinterpret_cast<char*>(buffer_.data());
                stream_.avail_out = static_cast<unsigned>(buffer_.size());
                const int rc = bz_->BZ2_bzCompress(&stream_, last ? BZ_FINISH : BZ_RUN);
                // The three codes stand for progress while running, progress while finishing, and
                // a complete stream; others are errors.
                if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK && rc != BZ_STREAM_END)
                    return library_failed(rc == BZ_MEM_ERROR ? ENOMEM : EIO);
                if (!emit(buffer_.size() - stream_.avail_out)) return false;
                // BZ_FINISH has to be repeated until the stream ends, while BZ_RUN stops when its
                // input is taken, since libbzip2 treats a call that has nothing to do as an error.
                if (last ? rc == BZ_STREAM_END : stream_.avail_in == 0) break;
            }
            data = data.subspan(chunk);
        } while (!data.empty());
        return true;
    }

private:
    const Bzip2Api* bz_ = nullptr;
    bz_stream stream_{};
    bool ready_ = false;
};

class ZstdEncoder : public Encoder {
public:
    using Encoder::Encoder;
    ~ZstdEncoder() override {
        if (zstd_) zstd_->ZSTD_freeCCtx(context_);
    }
    // Both parameters stay with the context, so they are set once here. Failure with an empty
    // `error` means the library was found but a call in it failed.
    bool init(std::string* error) override {
        zstd_ = zstdApi(error);
        if (!zstd_) return false;
        context_ = zstd_->ZSTD_createCCtx();
        // A checksum, as zstd(1) writes it.
        return context_ &&
               !zstd_->ZSTD_isError(zstd_->ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel,
                                                                  ZSTD_CLEVEL_DEFAULT)) &&
               !zstd_->ZSTD_isError(
                   zstd_->ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
    }
    bool run(std::span<const uint8_t> data, bool finish) override {
        // Declared outside the loop so that its pos carries over from round to round, while the
        // output buffer starts empty each time.
        ZSTD_inBuffer in{data.data(), data.size(), 0};
        for (;;) {
            ZSTD_outBuffer out{buffer_.data(), buffer_.size(), 0};
            // Returns how much is still waiting to be flushed. With ZSTD_e_end, 0 means that the
            // frame is complete, so that is what ends the loop below when finishing; without it,
            // taking all of the input is enough.
            const size_t rc = zstd_->ZSTD_compressStream2(context_, &out, &in,
                                                          finish ? ZSTD_e_end : ZSTD_e_continue);
            if (zstd_->ZSTD_isError(rc)) return library_failed();
            if (!emit(out.pos)) return false;
            if (finish ? rc == 0 : in.pos == in.size) return true;
        }
    }

private:
    const ZstdApi* zstd_ = nullptr;
    ZSTD_CCtx* context_ = nullptr;
};

// The stream's write function. run takes all of the data or fails, so the result is the full size
// or 0, never a part.
ssize_t encoderWrite(void* cookie, const char* data, size_t size) {
    auto* encoder = static_cast<Encoder*>(cookie);
    // Cleared first, so that a leftover value from an earlier call is not taken for the cause; if
    // run fails without setting it, EIO stands in.
    errno = 0;
    if (encoder->run({reinterpret_cast<const uint8_t*>(data), size}, false))
        return static_cast<ssize_t>(size);
    if (!errno) errno = EIO;
    return 0;  // a cookie's write reports failure as nothing written
}

// Called by fclose after the last write. Takes the encoder back from the stream and frees it on
// success and failure alike.
int encoderClose(void* cookie) {
    std::unique_ptr<Encoder> encoder(static_cast<Encoder*>(cookie));
    errno = 0;
    bool ok = encoder->run({}, true);
    // Saved at once, because closing the descriptor may change errno.
    int code = errno;
    // The descriptor is closed even if run failed, as the call comes first in the condition; its
    // own error counts only when there was none before. A close can fail with a delayed write
    // error, so it must not be ignored.
    if (!encoder->close_descriptor() && ok) {
        ok = false;
        code = errno;
    }
    // Destroyed before errno is set for the caller, since the library's clean-up may overwrite it.
    encoder.reset();
    if (ok) return 0;
    errno = code ? code : EIO;
    return -1;
}

// The encoder returned owns `fd`. For Plain the result is null and `fd` stays with the caller, who
// must close it.
std::unique_ptr<Encoder> makeEncoder(BdfCompression compression, int fd) {
    switch (compression) {
        case BdfCompression::Gzip:
            return std::make_unique<GzipEncoder>(fd);
        case BdfCompression::Xz:
            return std::make_unique<XzEncoder>(fd);
        case BdfCompression::Bzip2:
            return std::make_unique<Bzip2Encoder>(fd);
        case BdfCompression::Zstd:
            return std::make_unique<ZstdEncoder>(fd);
        case BdfCompression::Plain:
            break;
    }
    return nullptr;
}

}  // namespace

// Returns a string literal, so the caller has nothing to free.
const char* bdfCompressionName(BdfCompression compression) {
    switch (compression) {
        case BdfCompression::Gzip:
            return "gzip";
        case BdfCompression::Xz:
            return "xz";
        case BdfCompression::Bzip2:
            return "bzip2";
        case BdfCompression::Zstd:
            return "zstd";
        case BdfCompression::Plain:
            break;
    }
    return "plain";
}

// Needs up to 10 bytes of the start; fewer can make bzip2 data look plain. Nothing is decoded, so
// a match says only which decoder to try.
BdfCompression bdfDetectCompression(std::span<const uint8_t> start) {
    if (startsWith(start, {0x1f, 0x8b})) return BdfCompression::Gzip;
    if (startsWith(start, {0xfd, '7', 'z', 'X', 'Z', 0x00})) return BdfCompression::Xz;
    if (startsWith(start, {0x28, 0xb5, 0x2f, 0xfd})) return BdfCompression::Zstd;
    // A skippable zstd frame: 0x184D2A50 to 0x184D2A5F, little-endian.
    if (start.size() >= 4 && (start[0] & 0xf0) == 0x50 && start[1] == 0x2a && start[2] == 0x4d &&
        start[3] == 0x18)
        return BdfCompression::Zstd;
    // Text could well begin with BZh, so the level digit and the six bytes that follow it are
    // required too: 3 + 1 + 6 = 10 bytes. An empty bzip2 file has the end marker where others have
    // a block.
    if (startsWith(start, {'B', 'Z', 'h'}) && start.size() >= 10 && start[3] >= '1' &&
        start[3] <= '9') {
        auto rest = start.subspan(4);
        if (startsWith(rest, {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}) ||  // a block (pi)
            startsWith(rest, {0x17, 0x72, 0x45, 0x38, 0x50, 0x90}))    // the end (sqrt pi)
            return BdfCompression::Bzip2;
    }
    return BdfCompression::Plain;
}

// Makes zlib-format data, with a zlib header and checksum and not gzip's, in one call. `level`
// goes to libdeflate unchanged.
BdfResult<std::vector<uint8_t>> bdfZlibCompress(std::span<const uint8_t> input, int level) {
    std::string error;
    const DeflateApi* d = deflateApi(&error);
    if (!d) return bdfFailure(error);
    libdeflate_compressor* compressor = d->libdeflate_alloc_compressor(level);
    if (!compressor) return bdfFailure("not enough memory to compress");
    std::vector<uint8_t> out;
    // The compressor is a plain pointer, so an exception has to be caught here to free it and to
    // become a failed result.
    try {
        out.resize(d->libdeflate_zlib_compress_bound(compressor, input.size()));
    } catch (const std::bad_alloc&) {
        d->libdeflate_free_compressor(compressor);
        return bdfFailure("not enough memory to compress");
    }
    // Shrinks the buffer to the bytes really written, which needs no new memory and so cannot
    // throw. A length of 0 is libdeflate's sign of failure and leaves `out` empty for the check
    // below.
    out.resize(d->libdeflate_zlib_compress(compressor, input.data(), input.size(), out.data(),
                                           out.size()));
    d->libdeflate_free_compressor(compressor);
    if (out.empty()) return bdfFailure("libdeflate could not compress the data");
    return out;
}

// Appends the unpacked members to `out`, whose total size may not pass `limit`. False does not
// mean that the data is damaged: it may use something not handled here, and the streaming decoder
// can then unpack it or name the fault. On false `out` is emptied, including what it held before.
bool bdfInflateGzip(std::span<const uint8_t> input, size_t limit, std::vector<uint8_t>* out) {
    // A fresh vector gives the memory back (assigning {} would keep it).
    const auto decline = [out] {
        *out = std::vector<uint8_t>();
        return false;
    };
    // Without libdeflate the streaming decoder (zlib) reads the data.
    const DeflateApi* deflate = deflateApi(nullptr);
    if (!deflate) return decline();
    // The deleter comes from the loaded table, so each return below frees the decompressor; it is
    // not run for a null pointer.
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        deflate->libdeflate_alloc_decompressor(), deflate->libdeflate_free_decompressor);
    // The length field read next takes the last four bytes.
    if (!decompressor || input.size() < 4) return decline();
    // The length field at the very end is the last member's; for a single
    // member (the usual file) it is the size of the output, unless it lies.
    const size_t last_length = size_t(input[input.size() - 4]) |
                               (size_t(input[input.size() - 3]) << 8) |
                               (size_t(input[input.size() - 2]) << 16) |
                               (size_t(input[input.size() - 1]) << 24);
    // No byte of deflate data expands to more than 1032 bytes (two bits for
    // a match of 258): no member can need more room.  Fonts expand some 3 to
    // 10 times; a length field that claims more than 64 times is only
    // believed once the output has grown that far, so that a damaged one
    // costs little memory.
    constexpr size_t kMostExpansion = 1032;
    constexpr size_t kBelievedExpansion = 64;
    constexpr size_t kLeastGuess = size_t(64) << 10;
    const auto times = [](size_t size, size_t factor, size_t cap) {
        // Compares by division, as the product could overflow: with factor 64 and cap 1000, a size
        // of 20 gives 1000 because 20 is over 15, while 10 gives 640.
        return size > cap / factor ? cap : size * factor;
    };
    try {
        // Offset of the member being read; it moves on only when one has been unpacked in full.
        size_t at = 0;
        for (;;) {
            const std::span<const uint8_t> member = input.subspan(at);
            // libdeflate skips a header CRC unchecked; zlib checks it.
            constexpr uint8_t kHeaderCrcFlag = 0x02;
            if (member.size() < 4 || (member[3] & kHeaderCrcFlag)) return decline();
            // Output of the earlier members, which each try for this one must leave alone.
            const size_t have = out->size();
            // The subtraction cannot wrap below zero, even if `out` was already past the limit.
            const size_t room = limit - std::min(limit, have);
            const size_t most = times(member.size(), kMostExpansion, room);
            // The first guess. With 10,000 bytes left and ample room, a length field of 50,000
            // gives 65,536, the least guess; one of 3,000,000 is cut to 640,000, and the tries
            // double through 1,280,000 and 2,560,000 to 5,120,000.
            size_t avail = std::min(std::max(last_length, kLeastGuess),
                                    times(member.size(), kBelievedExpansion, most));
            for (;;) {
                if (out->capacity() < have + avail) {
                    // What a try too small made is not worth moving.
                    out->resize(have);
                    out->reserve(std::max(have + avail, std::min(2 * out->capacity(), limit)));
                    // Comes after the memory is reserved and before the resize below writes zeros
                    // to it, as advice about pages is of use before they are first touched.
                    bdfAdviseHugePages(out->data() + have, avail);
                }
                // The bytes must belong to the vector before libdeflate writes to them; a later
                // resize would otherwise overwrite the output with zeros.
                out->resize(have + avail);
                size_t used = 0, made = 0;
                // This form reports how much input the member took, which is how the start of the
                // next one is found.
                const libdeflate_result rc = deflate->libdeflate_gzip_decompress_ex(
                    decompressor.get(), member.data(), member.size(), out->data() + have, avail,
                    &used, &made);
                if (rc == LIBDEFLATE_SUCCESS) {
                    // Drops the unused part of the guess, so the next member follows directly.
                    out->resize(have + made);
                    at += used;
                    break;
                }
                // Too small a guess grows; output past the limit is refused.
                if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || avail == most) return decline();
                // The member is unpacked again from its start, since libdeflate cannot resume.
                // Doubling keeps the number of tries small, and the cap lets the last one use
                // exactly `most`.
                avail = std::min(most, avail * 2);
            }
            // gzip(1) reads members one after the other and skips zero
            // bytes of padding at the end.
            size_t next = at;
            while (next < input.size() && input[next] == 0) ++next;
            // Nothing but zeros, or nothing at all, after the member: all of the input is
            // accounted for.
            if (next == input.size()) return true;
            if (next != at || input[at] != 0x1f) return decline();
        }
    } catch (const std::bad_alloc&) {
        return decline();
    }
}

// Keeps the reason for the caller and returns Failed, so that a decoder can report and leave in
// one statement.
BdfDecoder::Step BdfDecoder::fail(const std::string& reason) {
    error_ = reason;
    return Step::Failed;
}

// The decoder returned is set up and ready for its first decode(). Plain has none and gives a
// failure, so the caller has to handle that case itself.
BdfResult<std::unique_ptr<BdfDecoder>> bdfMakeDecoder(BdfCompression compression) {
    switch (compression) {
        case BdfCompression::Gzip:
            return makeDecoder<GzipDecoder>();
        case BdfCompression::Xz:
            return makeDecoder<XzDecoder>();
        case BdfCompression::Bzip2:
            return makeDecoder<Bzip2Decoder>();
        case BdfCompression::Zstd:
            return makeDecoder<ZstdDecoder>();
        case BdfCompression::Plain:
            break;
    }
    return bdfFailure("not compressed");
}

// The caller keeps `fd` and must close it; the stream works on a duplicate. The result must be
// checked at fclose, because that is when the last compressed data is written. On failure the
// result is null with errno set, and `error` is filled only if an encoder could not be set up.
std::FILE* bdfOpenCompressingWriter(int fd, BdfCompression compression, std::string* error) {
    // The duplicate shares the file position with `fd`, and it is not passed on to programs
    // started by exec.
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    if (compression == BdfCompression::Plain) {
        std::FILE* file = fdopen(copy, "wb");
        if (!file) close(copy);
        return file;
    }
    std::unique_ptr<Encoder> encoder = makeEncoder(compression, copy);
    std::string reason;
    if (!encoder || !encoder->init(&reason)) {
        // An encoder that exists owns the duplicate and closes it when destroyed; closing it here
        // as well would be a second close.
        if (!encoder) close(copy);
        if (error) *error = reason;
        // Without a text from the loader or the set-up, the failure is put down to memory; with
        // one, ELIBACC points to the library and `error` has the details.
        errno = reason.empty() ? ENOMEM : ELIBACC;
        return nullptr;
    }
    // The read and seek functions stay null, so the stream can only be written, from start to end.
    cookie_io_functions_t io{};
    io.write = encoderWrite;
    io.close = encoderClose;
    std::FILE* file = fopencookie(encoder.get(), "wb", io);
    // The encoder is still owned here, so returning destroys it and closes the duplicate.
    if (!file) return nullptr;
    encoder.release();  // owned by the stream, freed by its close
    return file;
}

// Libraries loaded on first use: a missing library or function is reported
// by name, with what needed it, and a table found once is the library's own
// functions, handed out again without another search.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "core/shared_library.h"

namespace {

// decltype takes the pointer types from zlib's own header, so the table cannot drift from the real
// signatures.
struct ZlibVersionApi {
    decltype(&::zlibVersion) zlibVersion;
    decltype(&::crc32) crc32;
};

TEST(SharedLibrary, MissingLibraryIsNamedWithItsUse) {
    std::string error;
    EXPECT_EQ(bdfOpenSharedLibrary("libquorvin-absent.so.7", "frobnication", &error), nullptr);
    EXPECT_NE(error.find("frobnication needs libquorvin-absent.so.7"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;

    BdfLibraryApi<ZlibVersionApi> absent(
        "libquorvin-absent.so.7", "frobnication",
        [](BdfSymbolBinder& b, ZlibVersionApi& a) { BDF_BIND_SYMBOL(b, a, zlibVersion); });
    std::string reason;
    EXPECT_EQ(absent.get(&reason), nullptr);
    // The table reports the same text as a direct open, so callers see one wording whichever way
    // they load a library.
    EXPECT_EQ(reason, error);
    EXPECT_EQ(absent.get(), nullptr);  // no reason asked for
}

TEST(SharedLibrary, MissingFunctionNamesTheFirstOne) {
    void* library = nullptr;
    std::string error;
    library = bdfOpenSharedLibrary(QUORVIN_ZLIB_SONAME, "gzip compression", &error);
    ASSERT_NE(library, nullptr) << error;
    BdfSymbolBinder binder(library, QUORVIN_ZLIB_SONAME);
    EXPECT_NE(binder.symbol("inflate"), nullptr);
    EXPECT_TRUE(binder.complete());
    EXPECT_EQ(binder.symbol("quorvin_no_such_function"), nullptr);
    // The second failure must not replace the first: missing() goes on naming the function that
    // was lacking first.
    EXPECT_EQ(binder.symbol("quorvin_nor_this_one"), nullptr);
    EXPECT_FALSE(binder.complete());
    EXPECT_EQ(binder.missing(),
              std::string(QUORVIN_ZLIB_SONAME) + " lacks quorvin_no_such_function");

    BdfLibraryApi<ZlibVersionApi> lacking(QUORVIN_ZLIB_SONAME, "gzip compression",
                                          [](BdfSymbolBinder& b, ZlibVersionApi& a) {
                                              BDF_BIND_SYMBOL(b, a, zlibVersion);
                                              // The field is bound under a name zlib does not
                                              // have. One missing function withholds the whole
                                              // table, even though zlibVersion was found.
                                              b.bind(a.crc32, "quorvin_no_such_function");
                                          });
    std::string reason;
    EXPECT_EQ(lacking.get(&reason), nullptr);
    EXPECT_EQ(reason, std::string("gzip compression needs ") + QUORVIN_ZLIB_SONAME + ", but " +
                          QUORVIN_ZLIB_SONAME + " lacks quorvin_no_such_function");
}

TEST(SharedLibrary, TableHoldsTheLibrarysOwnFunctions) {
    // Counts how often the binding function runs. Two calls of get() must give the same pointer
    // and a count of 1.
    int binds = 0;
    BdfLibraryApi<ZlibVersionApi> zlib(QUORVIN_ZLIB_SONAME, "gzip compression",
                                       [&binds](BdfSymbolBinder& b, ZlibVersionApi& a) {
                                           ++binds;
                                           BDF_BIND_SYMBOL(b, a, zlibVersion);
                                           BDF_BIND_SYMBOL(b, a, crc32);
                                       });
    const ZlibVersionApi* api = zlib.get();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(zlib.get(), api);
    EXPECT_EQ(binds, 1);
    // The program links zlib too: the loaded library is that same one.
    EXPECT_EQ(api->zlibVersion, &::zlibVersion);
    EXPECT_STREQ(api->zlibVersion(), zlibVersion());
    const Bytef text[] = "quorvin";
    // The length 7 covers the letters of "quorvin" without the terminating zero.
    EXPECT_EQ(api->crc32(0, text, 7), ::crc32(0, text, 7));
}

}  // namespace

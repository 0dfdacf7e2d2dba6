/*
 * Turns an installed PCF font into BDF text with pcf2bdf and reads that back, so tests can work on
 * real fonts. loadPcfFont() converts into a temporary directory that goes when it returns, while
 * pcfToBdf() leaves the BDF in the caller's directory. Failures travel as an empty path or a null
 * font, with the reason in `why`.
 */
#include "real_fonts.h"

#include <filesystem>

#include "core/io.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

std::string pcfToBdf(const std::string& pcf, const std::string& dir, std::string* why) {
    std::string reason;
    // Two stem() calls drop .gz and then .pcf: 6x10.pcf.gz becomes 6x10.bdf.
    std::string bdf = dir + "/" + fs::path(pcf).stem().stem().string() + ".bdf";
    // pcf2bdf gets the inflated PCF: not every build of it reads gzip.
    BdfResult<std::vector<uint8_t>> bytes = bdfFailure("not read");
    const std::string plain = bdf.substr(0, bdf.size() - 4) + ".pcf";
    if (!fs::exists(pcf)) {
        reason = pcf + " is missing (packages xfonts-base, xfonts-75dpi, xfonts-100dpi)";
    } else if (!haveProgram("pcf2bdf")) {
        reason = "pcf2bdf is not installed";
    } else if (!(bytes = bdfReadWholeFile(pcf)) || !writeBytes(plain, bytes.value())) {
        // A filled `bytes` here means that the read worked and the write failed.
        reason = "cannot unpack " + pcf + " into " + dir + ": " +
                 (bytes ? std::string("cannot write") : bytes.error());
    } else {
        RunResult run = runProgram("pcf2bdf -o " + shellQuote(bdf) + " " + shellQuote(plain),
                                   Stderr::Merged);
        // The inflated copy goes whether or not the conversion worked.
        fs::remove(plain);
        if (run.status != 0) reason = "pcf2bdf failed on " + pcf + ": " + run.out;
    }
    if (reason.empty()) return bdf;
    if (why) *why = reason;
    return std::string();
}

// Unlike pcfToBdf(), this writes to `why` unchecked, so it must not be null.
BdfFontPtr loadPcfFont(const std::string& pcf, std::string* why) {
    TempDir dir("pcf");
    if (dir.path().empty()) {
        *why = "cannot make a temporary directory";
        return nullptr;
    }
    std::string bdf = pcfToBdf(pcf, dir.path(), why);
    if (bdf.empty()) return nullptr;
    BdfFontPtr font = loadBdfFile(bdf);
    if (!font) *why = "the converted " + pcf + " could not be read";
    return font;
}

const std::vector<std::string>& grayFixtures() {
    static const std::vector<std::string> paths = {
        std::string(QUORVIN_FIXTURES_DIR) + "/bdf/dejavusansmono-14-2bpp.bdf",
        std::string(QUORVIN_FIXTURES_DIR) + "/bdf/dejavuserif-12-4bpp.bdf",
    };
    return paths;
}

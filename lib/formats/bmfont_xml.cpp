// The XML form of a BMFont descriptor, through expat: the elements of the
// text form's tags (info, common, page, char, ...) with the same fields as
// attributes.  Expat guards against entity expansion attacks; no external
// entity is ever loaded.  Expat is loaded when an XML descriptor is first
// read.
#include <expat.h>

#include <algorithm>
#include <string>

#include "core/shared_library.h"
#include "formats/bmfont_descriptor.h"

namespace {

struct ExpatApi {
    decltype(&::XML_ParserCreate) XML_ParserCreate;
    decltype(&::XML_ParserFree) XML_ParserFree;
    decltype(&::XML_SetUserData) XML_SetUserData;
    decltype(&::XML_SetElementHandler) XML_SetElementHandler;
    decltype(&::XML_Parse) XML_Parse;
    decltype(&::XML_GetCurrentLineNumber) XML_GetCurrentLineNumber;
    decltype(&::XML_GetErrorCode) XML_GetErrorCode;
    decltype(&::XML_ErrorString) XML_ErrorString;
};

const ExpatApi* expat(std::string* error) {
    static const BdfLibraryApi<ExpatApi> api(QUORVIN_EXPAT_SONAME, "BMFont's XML form",
                                             [](BdfSymbolBinder& b, ExpatApi& a) {
                                                 BDF_BIND_SYMBOL(b, a, XML_ParserCreate);
                                                 BDF_BIND_SYMBOL(b, a, XML_ParserFree);
                                                 BDF_BIND_SYMBOL(b, a, XML_SetUserData);
                                                 BDF_BIND_SYMBOL(b, a, XML_SetElementHandler);
                                                 BDF_BIND_SYMBOL(b, a, XML_Parse);
                                                 BDF_BIND_SYMBOL(b, a, XML_GetCurrentLineNumber);
                                                 BDF_BIND_SYMBOL(b, a, XML_GetErrorCode);
                                                 BDF_BIND_SYMBOL(b, a, XML_ErrorString);
                                             });
    return api.get(error);
}

struct XmlState {
    const ExpatApi* xml;
    BdfBmfDescriptor* descriptor;
    XML_Parser parser;
};

void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<XmlState*>(data);
    const std::string where = "line " +
                              std::to_string(state->xml->XML_GetCurrentLineNumber(state->parser));
    bdfBeginBmfElement(state->descriptor, name);
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
        bdfSetBmfField(state->descriptor, name, attributes[i], attributes[i + 1], where);
}

void endElement(void*, const XML_Char*) {}

}  // namespace

void bdfParseBmfXml(std::span<const uint8_t> bytes, BdfBmfDescriptor* d) {
    d->form = BdfBmfForm::Xml;
    std::string error;
    const ExpatApi* xml = expat(&error);
    if (!xml) {
        bdfBmfProblem(d, "", error);
        return;
    }
    XML_Parser parser = xml->XML_ParserCreate(nullptr);
    if (!parser) {
        bdfBmfProblem(d, "", "no memory for the XML parser");
        return;
    }
    XmlState state{xml, d, parser};
    xml->XML_SetUserData(parser, &state);
    xml->XML_SetElementHandler(parser, startElement, endElement);
    // In pieces: expat takes an int length.
    constexpr size_t kPiece = size_t(1) << 24;
    size_t done = 0;
    do {
        const size_t n = std::min(kPiece, bytes.size() - done);
        const bool last = done + n == bytes.size();
        if (xml->XML_Parse(parser, reinterpret_cast<const char*>(bytes.data() + done), int(n),
                           last) == XML_STATUS_ERROR) {
            bdfBmfProblem(d, "line " + std::to_string(xml->XML_GetCurrentLineNumber(parser)),
                          std::string("XML error: ") +
                              xml->XML_ErrorString(xml->XML_GetErrorCode(parser)) +
                              "; reading stopped there");
            break;
        }
        done += n;
    } while (done < bytes.size());
    xml->XML_ParserFree(parser);
}

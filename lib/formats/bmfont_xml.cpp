// The XML form of a BMFont descriptor, through expat: the elements of the
// text form's tags (info, common, page, char, ...) with the same fields as
// attributes.  Expat guards against entity expansion attacks; no external
// entity is ever loaded.
#include <expat.h>

#include <algorithm>
#include <string>

#include "formats/bmfont_descriptor.h"

namespace {

struct XmlState {
    BdfBmfDescriptor* descriptor;
    XML_Parser parser;
};

void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<XmlState*>(data);
    const std::string where = "line " + std::to_string(XML_GetCurrentLineNumber(state->parser));
    bdfBeginBmfElement(state->descriptor, name);
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
        bdfSetBmfField(state->descriptor, name, attributes[i], attributes[i + 1], where);
}

void endElement(void*, const XML_Char*) {}

}  // namespace

void bdfParseBmfXml(std::span<const uint8_t> bytes, BdfBmfDescriptor* d) {
    d->form = BdfBmfForm::Xml;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        bdfBmfProblem(d, "", "no memory for the XML parser");
        return;
    }
    XmlState state{d, parser};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, startElement, endElement);
    // In pieces: expat takes an int length.
    constexpr size_t kPiece = size_t(1) << 24;
    size_t done = 0;
    do {
        const size_t n = std::min(kPiece, bytes.size() - done);
        const bool last = done + n == bytes.size();
        if (XML_Parse(parser, reinterpret_cast<const char*>(bytes.data() + done), int(n), last) ==
            XML_STATUS_ERROR) {
            bdfBmfProblem(d, "line " + std::to_string(XML_GetCurrentLineNumber(parser)),
                          std::string("XML error: ") + XML_ErrorString(XML_GetErrorCode(parser)) +
                              "; reading stopped there");
            break;
        }
        done += n;
    } while (done < bytes.size());
    XML_ParserFree(parser);
}

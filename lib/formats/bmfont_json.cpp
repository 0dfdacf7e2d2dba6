// The JSON form of a BMFont descriptor (as the JavaScript tools write it):
// an object whose "info" and "common" objects and "chars", "pages" and
// "kernings" arrays hold the text form's fields.  Read by nlohmann::json's
// event parser, so that no document tree is built and nesting costs no
// recursion.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "formats/bmfont_descriptor.h"

namespace {

// Deeper nesting than a descriptor has is damage; stopping there bounds
// the memory an endless "[[[[" could take.
constexpr size_t kMaxDepth = 32;

class DescriptorEvents : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DescriptorEvents(BdfBmfDescriptor* d) : d_(d) {}

    bool null() override { return value("null"); }
    bool boolean(bool v) override { return value(v ? "1" : "0"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& text) override { return value(text); }
    bool string(string_t& v) override { return value(v); }
    bool binary(binary_t&) override { return true; }

    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        std::string what = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        if (const size_t colon = what.find(": "); colon != std::string::npos)
            what = what.substr(colon + 2);
        bdfBmfProblem(d_, "offset " + std::to_string(position ? position - 1 : 0),
                      "JSON error: " + what + "; reading stopped there");
        // A character whose object breaks off is not one.
        if (stack_.size() == 3 && elementOfObject() == "char" && !d_->chars.empty())
            d_->chars.pop_back();
        return false;
    }

private:
    // A container and the key it is under in its parent ("" in arrays).
    struct Frame {
        bool array;
        std::string key;
    };

    // The element whose fields an object at the top of the stack holds:
    // "info" and "common" at the top level, "char", "page", "kerning"
    // inside the arrays of those names.
    std::string elementOfObject() const {
        if (stack_.size() == 2 && !stack_[1].array) return stack_[1].key;
        if (stack_.size() == 3 && stack_[1].array && !stack_[2].array) {
            const std::string& list = stack_[1].key;
            if (list == "chars") return "char";
            if (list == "pages") return "page";
            if (list == "kernings") return "kerning";
        }
        return {};
    }

    bool open(bool array) {
        if (stack_.size() >= kMaxDepth) {
            bdfBmfProblem(d_, "", "JSON nested too deeply; reading stopped there");
            return false;
        }
        const std::string under = !stack_.empty() && !stack_.back().array ? key_ : std::string();
        stack_.push_back(Frame{array, under});
        if (stack_.size() == 1 && array) {
            bdfBmfProblem(d_, "", "the JSON holds an array, not a descriptor object");
            return false;
        }
        if (!array) {
            const std::string element = elementOfObject();
            if (!element.empty()) bdfBeginBmfElement(d_, element);
        }
        key_.clear();
        return true;
    }

    bool close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    bool value(const std::string& text) {
        if (stack_.empty()) return true;
        // A page given by its file name alone, its id its place.
        if (stack_.size() == 2 && stack_[1].array && stack_[1].key == "pages") {
            bdfBeginBmfElement(d_, "page");
            bdfSetBmfField(d_, "page", "file", text, "pages");
            return true;
        }
        if (stack_.back().array) return true;
        const std::string element = elementOfObject();
        if (!element.empty()) bdfSetBmfField(d_, element, key_, text, element);
        return true;
    }

    BdfBmfDescriptor* d_;
    std::vector<Frame> stack_;
    std::string key_;
};

}  // namespace

void bdfParseBmfJson(std::span<const uint8_t> bytes, BdfBmfDescriptor* d) {
    d->form = BdfBmfForm::Json;
    DescriptorEvents events(d);
    try {
        nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &events);
    } catch (const std::exception& error) {
        bdfBmfProblem(d, "", std::string("JSON error: ") + error.what());
    }
}

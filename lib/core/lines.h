// The line reader shared by the BDF reader, the configuration reader and
// the XLFD operations, and the field splitter that cuts a line into words.
#pragma once

#include <cstddef>
#include <vector>

class BdfSource;  // byte source, core/io.h

// Line handler of bdfReadLines: `function` returns 0 to go on and may
// replace itself (self->function) for all following lines.
// `overlong`, when set, hears of every line longer than BDF_MAX_LINE_LENGTH,
// which is skipped (counted, not handed out).
struct BdfLineHandler {
    int (*function)(char* line, long length, long line_number, BdfLineHandler* self,
                    void* client_data);
    void (*overlong)(long line_number, void* client_data) = nullptr;
};

int bdfReadLines(BdfSource& source, BdfLineHandler handler, void* client_data, long* line_count);

// A reusable field list: pointers into the split text, followed by null.
struct BdfFieldList {
    std::vector<char*> field;  // field.size() == used + 1, last entry null
    size_t used = 0;
};
void bdfSplitFields(const char* separators, char* text, size_t length, BdfFieldList* list);

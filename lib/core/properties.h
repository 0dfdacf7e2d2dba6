// A font's properties: looking them up, listing, adding and deleting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

BdfProperty* bdfGetFontProperty(BdfFont* font, const char* name);
uint32_t bdfListFontProperties(const BdfFont* font, std::vector<BdfProperty>* out);
void bdfAddFontProperty(BdfFont* font, const BdfProperty* property);
void bdfDeleteFontProperty(BdfFont* font, const char* name);
// The property's value as a number, whatever format it is stored in (an
// atom is parsed as a signed decimal number).
int64_t bdfPropertyNumber(const BdfProperty& property);
// The property's value as text: an atom as it is kept, a number in
// decimal (what a property gives an XLFD name's field).
std::string bdfPropertyText(const BdfProperty& property);
// Atom values are kept as a BDF file writes them between its quotes, a
// double quote inside doubled; formats that store the text itself (PCF,
// OpenType names) go through these.
std::string bdfAtomTextOfValue(std::string_view atom);  // "" -> "
std::string bdfAtomValueOfText(std::string_view text);  // " -> ""
// Convenience forms of bdfAddFontProperty with the definition's name.
void bdfAddFontPropertyInteger(BdfFont* font, const char* name, int32_t value);
void bdfAddFontPropertyCardinal(BdfFont* font, const char* name, uint32_t value);
void bdfAddFontPropertyAtom(BdfFont* font, const char* name, std::string_view value);

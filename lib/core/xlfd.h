// XLFD names, new fonts and font-level metrics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model.h"

BdfFontPtr bdfNewFont(const char* name, int32_t point_size, int32_t resolution_x,
                      int32_t resolution_y, int32_t spacing, int32_t bpp);
void bdfSetDefaultMetrics(BdfFont* font);
// The spacing's letter as XLFD names and SPACING write it: "P", "M" or "C".
const char* bdfSpacingLetter(int32_t spacing);
int bdfIsXlfdName(std::string_view name);
int bdfHasXlfdName(const BdfFont* font);
// New XLFD name, or an empty string when the font already has one.
std::string bdfMakeXlfdName(const BdfFont* font, const char* foundry, const char* family);
void bdfUpdateNameFromProperties(BdfFont* font);
void bdfUpdatePropertiesFromName(BdfFont* font);
int bdfUpdateAverageWidth(BdfFont* font);
int bdfSetFontBBX(BdfFont* font, const BdfMetrics* metrics);

// Reading a BDF file into a BdfFont, repairing what can be repaired and
// noting every repair as a message line of the font.
#pragma once

#include <cstdio>

#include "core/model.h"

class BdfSource;  // byte source, core/io.h

BdfFontPtr bdfLoadFont(BdfSource& source, const BdfOptions* options, BdfCallback callback,
                       void* client_data);
BdfFontPtr bdfLoadFont(std::FILE* file, const BdfOptions* options, BdfCallback callback,
                       void* client_data);

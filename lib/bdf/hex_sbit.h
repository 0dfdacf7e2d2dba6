// HEX font output and the SBIT metrics file written beside a saved font.
#pragma once

#include <cstdio>

#include "core/model.h"

int bdfExportHex(std::FILE* file, BdfFont* font, const BdfOptions* options, BdfCallback callback,
                 void* client_data);
int bdfSaveSbitMetrics(std::FILE* file, const BdfFont* font, const BdfOptions* options,
                       const char* generator);

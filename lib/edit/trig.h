// Trigonometry of the transforms.
#pragma once

// Trigonometric tables (whole degrees, six decimals) and the rounding rule
// shared with the glyph grid transforms.
extern const double BDF_COS_TABLE[360];
extern const double BDF_SIN_TABLE[360];
extern const double BDF_TAN_TABLE[90];
long bdfRoundPixel(double value);

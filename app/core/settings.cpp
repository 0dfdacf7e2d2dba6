// The settings record and the application-wide state.
#include "core/settings.h"

AppSettings appSettings;
AppState appState;

void SetDefaultSettings(AppSettings* s) {
    *s = AppSettings();
    // Gray levels, light to dark: 2-bit fonts, then 4-bit fonts
    // (61430 - 2048 i for the first eleven, then even steps to black).
    static const uint16_t two_bit[4] = {61430, 53238, 45046, 0};
    for (int i = 0; i < 4; ++i) s->colors[i] = two_bit[i];
    for (int i = 0; i <= 10; ++i) s->colors[4 + i] = static_cast<uint16_t>(61430 - 2048 * i);
    static const uint16_t dark[5] = {32760, 24570, 16380, 8190, 0};
    for (int i = 0; i < 5; ++i) s->colors[15 + i] = dark[i];
    for (Pixel& p : s->pixels) p = QUORVIN_NO_PIXEL;
    bdfDefaultOptions(&s->font_options);
}

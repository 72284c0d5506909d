// Fonts as the program describes them: a face, a character set and a character height.
#pragma once

#include "ui/Handle.h"

#include <string>
#include <string_view>

namespace ui {

struct FontDescription {
    std::wstring face;
    BYTE charset = DEFAULT_CHARSET;
    // Character height in pixels (the cell height minus internal leading), as figures are
    // given at 96 dpi the caller scales it for the DPI the window is drawn at (ui/Dpi.h); 0
    // leaves it to the font mapper.
    int height = 0;
};

// A regular-weight font of the given face, charset and character height.
UniqueFont CreateFontFrom(const FontDescription& font);

// Width in pixels of text drawn in font on the screen.
int TextWidth(HFONT font, std::wstring_view text);

}  // namespace ui

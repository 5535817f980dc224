// The fonts of the About dialog and its message box, chosen among the
// installed fonts: "Times New Roman" else the closest serif for the title
// and credit line, "MS Sans Serif" else the closest sans serif for the rest.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace larkspan::ui {

struct DialogFonts {
    Fl_Font serif_bold;  // FLTK font numbers
    Fl_Font dialog;
    std::string serif_family;  // the families found
    std::string dialog_family;
};

// Registers the fonts with FLTK at the first call (the display must be open).
const DialogFonts& LoadDialogFonts();

}  // namespace larkspan::ui

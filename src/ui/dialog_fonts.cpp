#include "ui/dialog_fonts.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <initializer_list>
#include <string_view>

namespace larkspan::ui {
namespace {

bool IsInstalled(std::string_view family) {
    FcPattern* pattern = FcPatternCreate();
    std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The first family of preferences that is installed; else the generic one,
// which fontconfig always maps to something.
std::string Choose(std::initializer_list<std::string_view> preferences, std::string_view generic) {
    for (std::string_view family : preferences)
        if (IsInstalled(family)) return std::string(family);
    return std::string(generic);
}

}  // namespace

const DialogFonts& LoadDialogFonts() {
    static const DialogFonts fonts = [] {
        FcInit();
        DialogFonts chosen;
        // Metric-compatible replacements first, so the texts wrap as designed.
        chosen.serif_family =
            Choose({"Times New Roman", "Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"},
                   "serif");
        chosen.dialog_family = Choose({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                       "Arimo", "Nimbus Sans", "DejaVu Sans"},
                                      "sans-serif");
        // FLTK's font names start with B for bold, a space for regular. The
        // names must outlive the program's use of the fonts.
        static const std::string serif_bold_name = "B" + chosen.serif_family;
        static const std::string dialog_name = " " + chosen.dialog_family;
        chosen.serif_bold = FL_FREE_FONT;
        chosen.dialog = static_cast<Fl_Font>(FL_FREE_FONT + 1);
        Fl::set_font(chosen.serif_bold, serif_bold_name.c_str());
        Fl::set_font(chosen.dialog, dialog_name.c_str());
        return chosen;
    }();
    return fonts;
}

}  // namespace larkspan::ui

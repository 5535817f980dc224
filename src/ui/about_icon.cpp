#include "ui/about_icon.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

namespace larkspan::ui {
namespace {

// XPM images; colours from the 16-colour palette, the background transparent.
const char* const kIcon32[] = {"32 32 8 1",
                               "  c None",
                               "B c #0000FF",
                               "G c #00FF00",
                               "P c #FF00FF",
                               "b c #000080",
                               "g c #008000",
                               "p c #800080",
                               "w c #FFFFFF",
                               "                                ",
                               "                                ",
                               "               bPb              ",
                               "              bpBBb             ",
                               "              bBwBb             ",
                               "              bBBBb             ",
                               "            bBbbbb              ",
                               "           bBBBbg bBb           ",
                               "           BBwBBgbBBBb          ",
                               "           bBBBbgBBwBB          ",
                               "           bbbbggbBBBb          ",
                               "          bBBBbgg bbbb          ",
                               "         bBBBBBbg bBBBb         ",
                               "         bBBwBBbgbBBBBBb        ",
                               "         bBBBBBbgbBBwBBb        ",
                               "          bBBBbggbBBBBBb        ",
                               "           bbbbgg bBBBb         ",
                               "           bBBBbg bbbb          ",
                               "          bBBBBBbbBBBb          ",
                               "          bBBwBBbBBBBBb         ",
                               "          bBBBBBbBBwBBb         ",
                               "           bBBBbbBBBBBb         ",
                               "            bbbggbBBBb          ",
                               "               gg bbb           ",
                               "        gG     gg               ",
                               "         gGG   gg     Gg        ",
                               "           gGG gg   GGg         ",
                               "             gGGg GGg           ",
                               "               gGGg             ",
                               "               gg               ",
                               "               gg               ",
                               "                                "};

const char* const kIcon16[] = {
    "16 16 6 1",        "  c None",         "B c #0000FF",      "G c #00FF00",
    "b c #000080",      "g c #008000",      "w c #FFFFFF",      "                ",
    "       bbb      ", "       bwb      ", "       bbb      ", "     bBbgbBb    ",
    "     BwBgBwB    ", "     bBbgbBb    ", "     b gg b     ", "    bBbggbBb    ",
    "   bBwBbbBwBb   ", "    bBbggbBb    ", "     b gg b     ", "       gg       ",
    "    GG gg GG    ", "      GGGG      ", "       gg       "};

}  // namespace

void SetAboutIcon(Fl_Window& window) {
    static const Fl_Pixmap large(kIcon32);
    static const Fl_Pixmap small(kIcon16);
    static const Fl_RGB_Image large_rgb(&large);
    static const Fl_RGB_Image small_rgb(&small);
    const Fl_RGB_Image* images[] = {&large_rgb, &small_rgb};
    window.icons(images, 2);
}

}  // namespace larkspan::ui

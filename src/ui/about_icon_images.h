// The About dialog's icon, a larkspan flower spike, as XPM images (32 x 32
// and 16 x 16) in colours of the 16-colour palette, the background
// transparent: the same pictures for every toolkit that draws the dialog.
#pragma once

namespace larkspan::ui {

// An XPM picture as an array of strings. The header gives width, height, number of colours and
// characters per pixel; the next 8 strings map a character to a colour, and 32 rows of 32
// characters follow, so pixel row n is element 9 + n. For example, row 2 is element 11, whose 15
// blanks and "bPb" put navy, magenta and navy at columns 15 to 17. The keys are case-sensitive:
// "B" is blue, "b" is navy. A change to the size or the palette has to be made in the header too,
// because readers take the counts from it.
inline const char* const kAboutIcon32[] = {"32 32 8 1",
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

// The same layout with 6 colours, so the 16 pixel rows start at element 7: row 1 is element 8,
// with 7 blanks and then "bbb". The strings stand four to a source line here, so neighbours on a
// line are successive rows of the picture, not parts of one row. The keys "P" and "p" of the
// larger icon are not declared; a row that uses one needs its colour entry and a higher colour
// count in the header.
inline const char* const kAboutIcon16[] = {
    "16 16 6 1",        "  c None",         "B c #0000FF",      "G c #00FF00",
    "b c #000080",      "g c #008000",      "w c #FFFFFF",      "                ",
    "       bbb      ", "       bwb      ", "       bbb      ", "     bBbgbBb    ",
    "     BwBgBwB    ", "     bBbgbBb    ", "     b gg b     ", "    bBbggbBb    ",
    "   bBwBbbBwBb   ", "    bBbggbBb    ", "     b gg b     ", "       gg       ",
    "    GG gg GG    ", "      GGGG      ", "       gg       "};

}  // namespace larkspan::ui

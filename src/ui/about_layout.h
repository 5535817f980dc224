// frmAbout as it is laid out: every control's place in twips, its texts and
// its font, independent of the toolkit that draws it. Places become pixels
// through TwipsToPixels at the screen's DPI (15 twips are a pixel at 96 DPI).
#pragma once

#include <array>
#include <cmath>
#include <string_view>

namespace larkspan::ui::layout {

inline constexpr std::string_view kCaption = "About Larkspan";
inline constexpr int kClientWidth = 5730;  // twips
inline constexpr int kClientHeight = 3555;

inline constexpr int kTwipsPerInch = 1440;

// Twips to whole pixels at dpi, to the nearest pixel.
inline int TwipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}
// Points to whole pixels at dpi (a point is 1/72 inch).
inline int PointsToPixels(double points, double dpi) {
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

struct Rect {
    int left, top, width, height;  // twips
};

enum class Align { kLeft, kCentre, kRight };

// The dialog's fonts: the title serif, the credit line serif and the
// dialog's default font for everything without a font of its own.
enum class FontRole { kTitle, kCredit, kDialog };
struct FontChoice {
    double points;
    bool bold;
    bool serif;
};
inline constexpr FontChoice Font(FontRole role) {
    switch (role) {
        case FontRole::kTitle:
            return {18.0, true, true};
        case FontRole::kCredit:
            return {14.25, true, true};
        case FontRole::kDialog:
            break;
    }
    return {8.0, false, false};
}

struct Label {
    std::string_view name;
    std::string_view text;
    Rect place;
    Align align;
    FontRole font;
};

inline constexpr std::string_view kDescription =
    "This DLL let's you to analyze your VB 6 Projects. No matter that your project is "
    "Control, DLL, Application or ActiveX Exe. You can check for your Code. Like # of lines "
    "you have written, Blank Lines, Comments, Total Variables, Declare Statements etc....";

inline constexpr std::array<Label, 5> kLabels{{
    {"lblTitle", "Larkspan", {720, 120, 3885, 600}, Align::kCentre, FontRole::kTitle},
    {"Label1",
     "Written by the Larkspan developers",
     {960, 720, 3015, 735},
     Align::kCentre,
     FontRole::kCredit},
    {"lblVersion", "Version 1.0.0", {4080, 780, 1485, 225}, Align::kRight, FontRole::kDialog},
    {"lblDescription", kDescription, {120, 1560, 5445, 810}, Align::kLeft, FontRole::kDialog},
    {"lblDisclaimer",
     "Larkspan is provided as is, without warranty of any kind. Questions and reports: "
     "larkspan@example.org",
     {240, 2625, 3870, 825},
     Align::kLeft,
     FontRole::kDialog},
}};

// The two lines of Line1 that draw the etched rule: grey above and left of
// white, by 15 twips.
struct Line {
    std::string_view name;
    int x1, y1, x2, y2;  // twips
    unsigned char grey;  // red, green and blue alike
    int width_pixels;
};
inline constexpr std::array<Line, 2> kLines{{
    {"Line1(1)", 90, 2445, 5654, 2445, 128, 1},
    {"Line1(0)", 105, 2460, 5654, 2460, 255, 2},
}};

struct Button {
    std::string_view name;
    std::string_view caption;  // "&" marks the access key
    Rect place;
};
inline constexpr Button kOkButton{"cmdOK", "OK", {4245, 2625, 1260, 345}};
inline constexpr Button kSysInfoButton{"cmdSysInfo", "&System Info...", {4260, 3075, 1245, 345}};

}  // namespace larkspan::ui::layout

#pragma once

#include <QColor>
#include <QFont>
#include <Qt>

class QApplication;
class QSlider;

// The look of the notch in one place: the palette by name and the metrics of
// each shared control, so a page never writes a colour or a size of its own.
// Neutral colours are white at an opacity (the controls lie on black); a
// style keeps the opacity and the control applies it.
namespace Theme {

// ---- Palette (opaque sRGB)

inline constexpr QColor red{0xFF, 0x87, 0x87};         // focus, delete, alerts
inline constexpr QColor brightRed{0xFF, 0x6B, 0x6B};   // recording, failure
inline constexpr QColor paleRed{0xFF, 0xC9, 0xC9};     // the recording's time
inline constexpr QColor rose{0xFF, 0xB3, 0xB3};        // a focus phase's time
inline constexpr QColor orange{0xFF, 0xC0, 0x78};      // over the estimate
inline constexpr QColor yellow{0xFF, 0xD4, 0x3B};      // keeping awake, paused
inline constexpr QColor green{0x69, 0xDB, 0x7C};       // done, a break
inline constexpr QColor brightGreen{0x51, 0xCF, 0x66}; // success
inline constexpr QColor mint{0x8C, 0xE9, 0x9A};        // send, a recorded key
inline constexpr QColor paleGreen{0xA9, 0xE8, 0xB4};   // a break's time
inline constexpr QColor teal{0x63, 0xE6, 0xBE};        // a meeting
inline constexpr QColor paleTeal{0xC3, 0xFA, 0xE8};    // a meeting's time
inline constexpr QColor blue{0x74, 0xC0, 0xFC};        // transcribing, a workroom
inline constexpr QColor paleBlue{0xA5, 0xD8, 0xFF};    // a workroom's time
inline constexpr QColor accent{0x0A, 0x84, 0xFF};      // a switch that is on, the main button
inline constexpr QColor systemGray{0x98, 0x98, 0x9D}; // time on tasks without a category
inline constexpr QColor screenTimePurple{0x7C, 0x6C, 0xF2}; // screen time on the Usage page
inline constexpr QColor trackedOrange{0xFF, 0xA9, 0x4D};    // time tracked beside it, a pending link, large folders
inline constexpr QColor linkBlue{0x73, 0xBF, 0xFF};         // links in the scratchpad
inline constexpr QColor jade{0x38, 0xD9, 0xA9};             // the disk pages' accent
inline constexpr QColor gold{0xEF, 0xA0, 0x4E};             // the cleared-space milestone
inline constexpr QColor convertBlue{0x33, 0x9A, 0xF0};      // a shelf card's convert button
inline constexpr QColor shareBlue{0x4D, 0xAB, 0xF7};        // the shelf's sharing corner while targeted
inline constexpr QColor lavender{0xB1, 0x97, 0xFC};         // a sound pack without a colour of its own
inline constexpr QColor ringLightYellow{0xFF, 0xE0, 0x66};  // the snap page's ring-light toggle
inline constexpr QColor sheetGround{0x1A, 0x1A, 0x1C};      // the anti-theft consent sheet
inline constexpr QColor pink{0xF7, 0x83, 0xAC};
inline constexpr QColor clay{0xD9, 0x77, 0x57};             // Claude's own colour
inline constexpr QColor pendingGrey{0xAD, 0xB5, 0xBD};      // a status not begun
inline constexpr QColor notchGround{0x14, 0x14, 0x14};      // the open notch before its page is drawn
inline constexpr QColor glass{0x26, 0x26, 0x2A};            // tinted glass without a backdrop to blur
// A placeholder application icon: its frame and its window.
inline constexpr QColor slate{0x9A, 0xA4, 0xB1};
inline constexpr QColor darkSlate{0x3D, 0x44, 0x4F};
// Affirmations: the banner's gradient, its lights and the card's ground.
inline constexpr QColor blush{0xFF, 0xB3, 0xD9};
inline constexpr QColor peach{0xFF, 0xD8, 0xA8};
inline constexpr QColor ledPink{0xFF, 0x8C, 0xC6};
inline constexpr QColor plum{0x3B, 0x2A, 0x4A};
inline constexpr QColor umber{0x4A, 0x3A, 0x28};
// Messaging: the notch sign's amber, my own bubbles, the avatars' tints.
inline constexpr QColor signAmber{0xFF, 0xB0, 0x1A};
inline constexpr QColor ownBubble{0x1C, 0x7E, 0xD6};
inline constexpr QColor avatarTints[8] = {{0x74, 0xC0, 0xFC}, {0x63, 0xE6, 0xBE}, {0xFF, 0xA9, 0x4D},
                                          {0xF7, 0x83, 0xAC}, {0xB1, 0x97, 0xFC}, {0xFF, 0xD4, 0x3B},
                                          {0x69, 0xDB, 0x7C}, {0xFF, 0x87, 0x87}};

// The passwords pages' accent (coral) and their letter badges' tints.
inline constexpr QColor coral{0xFF, 0x8F, 0xA3};
inline constexpr QColor siteBadgeTints[7] = {{0xFF, 0x8F, 0xA3}, {0x74, 0xC0, 0xFC}, {0x8C, 0xE9, 0x9A},
                                             {0xFF, 0xC0, 0x78}, {0xB1, 0x97, 0xFC}, {0x63, 0xE6, 0xBE},
                                             {0xFF, 0xD4, 0x3B}};

// The grounds of what Qt draws itself (menus, tool tips, fields), and their
// text.
inline constexpr QColor menuGround{0x2C, 0x2C, 0x2E};
inline constexpr QColor fieldGround{0x1C, 0x1C, 0x1E};
inline constexpr QColor highlight{0x3A, 0x6E, 0xD8};
inline constexpr QColor text{0xF2, 0xF2, 0xF7};
inline constexpr QColor dimText{0x9A, 0x9A, 0xA0};

// The opaque grey of a white level (0 black ... 1 white).
QColor grey(double level);

// ---- Type

// The system font's designs: the plain one, and the rounded one the
// figures, times and a few titles use (the first installed of
// Symbols::roundedFamilies()).
enum class Design { standard, rounded };

// A size, weight and design of the system font.
struct TextStyle {
    double size;
    QFont::Weight weight = QFont::Normal;
    Design design = Design::standard;
};
// The type scale the pages draw in.
namespace type {
inline constexpr TextStyle micro{8, QFont::Bold};
inline constexpr TextStyle tiny{9.5, QFont::DemiBold};
inline constexpr TextStyle tinyMedium{9.5, QFont::Medium};
inline constexpr TextStyle caption{10, QFont::Medium};
inline constexpr TextStyle captionSemibold{10, QFont::DemiBold};
inline constexpr TextStyle footnote{10.5, QFont::Normal};
inline constexpr TextStyle footnoteMedium{10.5, QFont::Medium};
inline constexpr TextStyle footnoteSemibold{10.5, QFont::DemiBold};
inline constexpr TextStyle small{11, QFont::Normal};
inline constexpr TextStyle smallMedium{11, QFont::Medium};
inline constexpr TextStyle smallBold{11, QFont::Bold};
inline constexpr TextStyle callout{11.5, QFont::Medium};
inline constexpr TextStyle calloutBold{11.5, QFont::Bold};
inline constexpr TextStyle body{12, QFont::Normal};
inline constexpr TextStyle bodyMedium{12, QFont::Medium};
inline constexpr TextStyle bodySemibold{12, QFont::DemiBold};
inline constexpr TextStyle button{12.5, QFont::DemiBold};
inline constexpr TextStyle headline{13, QFont::DemiBold};
inline constexpr TextStyle headlineRegular{13, QFont::Normal};
inline constexpr TextStyle title{15, QFont::DemiBold};
} // namespace type
// The system font in `style`.
QFont font(const TextStyle& style);

// A label: its text style and colour, wrapped over lines or on one.
struct LabelStyle {
    TextStyle text;
    QColor color;
    bool wraps = false;
    Qt::Alignment align = {}; // none: the label's own
};

// A button that is its text alone, after an optional symbol. Its size is the
// content plus the padding, rounded up.
struct TextButtonStyle {
    TextStyle text;
    QColor color;
    double padX = 1; // each side
    double padY = 2; // above and below
    Qt::Alignment align = Qt::AlignCenter; // of the text; left starts after padX
    double hoverGain = 0;      // added to the colour's opacity while hovered
    double disabledShare = 0.4; // of the colour's opacity kept while disabled
    bool scalesWhenDown = true; // the shared press scale
    bool dimsWhenDown = false;  // pressedDim while held down
    double symbolSize = 0;      // the leading symbol (0: the text size)
    double symbolBox = 0;       // the width it takes (0: the symbol size)
    double symbolSpacing = 4;
    bool roundsToNearest = false; // the size rounded to the nearest point, not up
};

// A title on a filled capsule.
struct CapsuleButtonStyle {
    TextStyle text;
    QColor ink;
    QColor fill;
    int height;
    double padding;               // each side of the title
    double disabledOpacity = 1.0; // of the whole button while disabled
    int downDarker = 0;           // QColor::darker factor of the fill while held (0: none)
    bool scalesWhenDown = true;
    bool roundsToNearest = false; // the width rounded to the nearest point, not up
    double disabledFillShare = 1.0; // of the fill's opacity kept while disabled
    // A leading symbol, or a spinner in its place while busy; the symbol and
    // title are centred together.
    double symbolSize = 0; // 0: the text size
    double symbolBox = 0;  // the width it takes (0: the symbol size)
    QFont::Weight symbolWeight = QFont::Bold;
    double symbolSpacing = 6;
    // Where the content sits: centred, or from the left padding.
    Qt::Alignment align = Qt::AlignCenter;
    // While disabled, these in place of the ink and fill (invalid: kept).
    QColor disabledInk{};
    QColor disabledFill{};
    double hoverFillGain = 0;  // added to the fill's opacity while hovered (may be negative)
    bool dimsWhenDown = false; // the fill at pressedDim while held
    QColor border{};           // a 1-point line inside the edge (invalid: none)
    // A glow of the fill's colour below the capsule while enabled, and the
    // room left under the capsule for it.
    double shadowOpacity = 0;
    double shadowRadius = 8;
    double shadowY = 2;
    int shadowRoom = 0;
    // The busy spinner: twelve fading spokes in the ink instead of an arc.
    bool spokes = false;
};

// ---- Control metrics

// A framed panel: the shared card, and the grounds pages lay their own
// children on.
struct CardStyle {
    double radius;
    double fillOpacity;
    double borderOpacity; // 0: no border
};
inline constexpr CardStyle card{16, 0.045, 0.06};
inline constexpr CardStyle detailCard{14, 0.045, 0};
inline constexpr CardStyle editorGround{12, 0.05, 0};
inline constexpr CardStyle tile{10, 0.05, 0};
// The AI page: a provider's card and a way to connect it.
inline constexpr CardStyle providerCard{18, 0.045, 0.06};
inline constexpr CardStyle connectOption{12, 0.035, 0};

// The rows of a list and the field that adds to it.
inline constexpr double rowRadius = 11;

// The accent pills of the header (focus, keep awake).
struct PillStyle {
    int height;
    double padding;      // before the first item and after the last
    double spacing;      // between symbol, text and chevron
    double innerSpacing; // between a text and its running number
    double symbolSize;
    double chevronSize;
    double fontSize;    // semibold
    double fillOpacity; // of the accent
    double hoverFillOpacity;
    double borderOpacity;
    double dividerHeight; // the line between two parts, border-coloured
};
inline constexpr PillStyle pill{24, 9, 5, 3, 10.5, 7, 11, 0.15, 0.24, 0.30, 12};

// The selectable pill.
struct ChipStyle {
    int height;
    double padding;
    double spacing;
    double symbolSize;
    double fontSize; // medium
};
inline constexpr ChipStyle chip{24, 10, 5, 10, 11.5};

// A pop-up menu drawn as its label, and a small on/off switch.
struct MenuButtonStyle {
    int height;
    double dotSize;
    double dotSpacing;
    double fontSize; // medium
    double textOpacity;
};
inline constexpr MenuButtonStyle menuButton{24, 8, 6, 12, 0.85};

struct SwitchStyle {
    int width;
    int height;
    double knobInset;
    double offOpacity;
    double knobOpacity;
};
inline constexpr SwitchStyle toggleSwitch{26, 15, 1.5, 0.16, 0.94};

// How much of its colour a plain control keeps while held down.
inline constexpr double pressedDim = 0.55;

// The tab rail: its ground, the chevrons that page it, the floating name.
struct RailStyle {
    int width;
    double radius;
    double fillOpacity;
    double fade; // the height over which tools fade at an edge
    int arrowWidth;
    int arrowHeight;
    double arrowGrey; // the arrow's opaque ground, white level
    double arrowHoverGrey;
    double nudge;        // how far an arrow bounces towards the hidden tools
    double arrowInScale; // an arrow comes in from this scale
    int labelHeight;
    double labelGrey;
    double labelBorderOpacity;
    double iconOpacity; // a tool's symbol at rest, brighter than a plain icon button's
};
inline constexpr RailStyle rail{32, 17, 0.04, 22, 26, 14, 0.16, 0.24, 2, 0.6, 24, 0.16, 0.12, 0.72};

// The glass of the open panel: tinted black, nearly opaque where the desktop
// does not blur what lies behind it, so nothing there competes with the text,
// and opaque where nothing composites (the display would show it darker).
inline constexpr double glassOpacity = 0.80;
inline constexpr double unblurredGlassOpacity = 0.96;
inline constexpr QColor glassTint{0x0F, 0x0F, 0x12};
QColor glassFill(bool blurOffered, bool composited = true);
// `color` laid over the opaque `ground`: how a translucent look shows where
// nothing composites its window.
QColor opaqueOver(const QColor& color, const QColor& ground);

// Our own windows outside the panel (pickers, prompts, sheets): a card as
// the open panel is drawn, with the panel's shadow where a compositor runs.
struct WindowCardStyle {
    double radius;
    double borderOpacity; // white, inside the edge
    double shadowOpacity; // black
    double shadowRadius;
    double shadowY;
    int margin; // room for the shadow on each side
};
inline constexpr WindowCardStyle windowCard{18, 0.08, 0.45, 24, 12, 40};

// The away question's card over its dimming layer, and its buttons.
inline constexpr double dimOpacity = 0.55;
struct AwayCardStyle {
    double radius;
    double padding;
    double spacing;
    QColor ground;
    double groundOpacity;
    double symbolSize;
    double bounceHeight; // how far the symbol hops on a new return
    int bounceMs;
    int buttonHeight;
    double buttonOpacity; // white, behind a plain button's title
};
inline constexpr AwayCardStyle awayCard{26, 26, 14, QColor(0x3C, 0x3C, 0x42), 0.92, 26, 8, 420, 30, 0.12};

// ---- What Qt draws itself

// The one dark style of menus, tool tips, scroll bars and spin and date
// fields, set once for the application (a style sheet on a container would
// leak into the menus and tool tips of everything inside it).
void applyDarkStyle(QApplication& app);
// A colour as a style sheet writes it, for the few rules a control sets on itself.
QString rgba(const QColor& color);
// A slider's track filled in `fill` up to its knob instead of the accent.
void setSliderFill(QSlider& slider, const QColor& fill);

} // namespace Theme

/*
 * Draws symbols by name as outlines of the Material Icons font, and provides the text fonts and
 * equal-width digits used beside them. A name passes through table() to the icon font's own glyph
 * name, then through the code points read from the package's SCSS map to a character, whose
 * outline is cached per pixel size. Font data, families and outlines are loaded on first use and
 * kept for the whole run, so a font installed later is not noticed. A name that fails at any step
 * yields an empty glyph, which draws nothing and has no size.
 */
#include "ui/Symbols.h"

#include "platform/NamedFile.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QThread>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace Symbols {

namespace {

// The package's font is some hundreds of kilobytes and its map of names some
// tens; either may be a file of the user's (under ~/.local/share).
constexpr qint64 maxFontBytes = qint64(32) << 20;
constexpr qint64 maxMapBytes = qint64(4) << 20;

// One instance exists, built by iconFontData(). An empty `file` means that the other members are
// empty too.
struct IconFont {
    QString file; // the TrueType file; empty when the font is not installed or cannot be read
    QByteArray data; // its bytes
    // May be empty although the font was loaded, when the map file is absent or unreadable; no
    // symbol then resolves.
    QHash<QString, char32_t> codepoints;
    // The glyphs' outlines come from the TrueType file itself: by family,
    // fontconfig hands Qt the package's WOFF2 file, whose loading decompresses
    // the whole font, and the family's first look-up reads fontconfig's
    // configuration, both as the first symbol is drawn.
    QRawFont outlines;
};

// Returns the first existing path, or an empty string. Roots are tried in order, so an earlier
// root wins whichever folder layout it uses.
QString findFile(const QStringList& roots, const QString& fileName) {
    for (const QString& root : roots) {
        QDir dir(root);
        if (!dir.exists())
            continue;
        // The first two layouts hold the font and the third holds the map. The first form suits
        // roots that are font folders themselves: "/usr/share/fonts" with it and "/usr/share" with
        // the second lead to the same file.
        const QStringList direct{root + "/truetype/material-design-icons-iconfont/" + fileName,
                                 root + "/fonts/truetype/material-design-icons-iconfont/" + fileName,
                                 root + "/fonts-material-design-icons-iconfont/scss/" + fileName};
        for (const QString& path : direct)
            if (QFile::exists(path))
                return path;
    }
    return {};
}

// The standard locations come first, the user's own folder ahead of the system's, so a user's copy
// takes precedence. The fixed folders are added in case the environment leaves them out.
QStringList dataRoots() {
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    roots << "/usr/share"
          << "/usr/local/share"
          << "/usr/share/fonts"
          << "/usr/local/share/fonts";
    // Keeps the first occurrence of each folder, so the order of precedence survives.
    roots.removeDuplicates();
    return roots;
}

// A character outside this set, such as a capital, a hyphen or a space, makes readCodepoints
// reject the quoted string as a name.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The digit's value in either letter case, or -1, which ends the run of digits in readCodepoints.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The glyph names and code points, from the package's SCSS map
// ("name": e951,). Read at start-up, so scanned by hand.
QHash<QString, char32_t> readCodepoints(const QString& path) {
    QHash<QString, char32_t> result;
    if (path.isEmpty())
        return result;
    const std::optional<QByteArray> read = namedFile::read(path, maxMapBytes);
    if (!read)
        return result;
    const QByteArray& text = *read;
    const char* const end = text.constData() + text.size();
    // For "home": e88a, the scan finds the opening quote, the name, the closing quote, the colon
    // and then the digits. Each exit sets p to the last character dealt with, as the loop's own
    // ++p then steps past it.
    for (const char* p = text.constData(); p < end; ++p) {
        if (*p != '"')
            continue;
        const char* const nameStart = p + 1;
        const char* q = nameStart;
        while (q < end && isNameChar(*q))
            ++q;
        // Rejects a name that is empty, holds a foreign character or runs into the end of the
        // text.
        if (q == end || *q != '"' || q == nameStart) {
            p = q - 1; // a closing quote may open the next name
            continue;
        }
        // nameEnd stays on the closing quote, one past the name, while q moves on.
        const char* const nameEnd = q++;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end || *q != ':') {
            // A quoted string without a colon is not an entry; the scan resumes just after its
            // closing quote.
            p = nameEnd;
            continue;
        }
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        // Builds the number digit by digit: e951 runs through 14, 233 and 3733 to 59729.
        quint64 code = 0;
        const char* const digits = q;
        while (q < end && hexDigit(*q) >= 0) {
            // The cap keeps a long run of digits from wrapping round to a small, valid-looking
            // number. Once above 32 bits the value stays above, so the test below rejects it; nine
            // digits such as 100000000 already fail.
            code = std::min<quint64>(code * 16 + quint64(hexDigit(*q)), quint64(1) << 33);
            ++q;
        }
        p = q - 1;
        // No digits after the colon means the value is something else, not a code point.
        if (q == digits || code > 0xFFFFFFFFu)
            continue;
        // If a name occurs twice, the later entry replaces the earlier one.
        result.insert(QString::fromLatin1(nameStart, nameEnd - nameStart), char32_t(code));
    }
    return result;
}

// Loads the font and its map on the first call; later calls return the same object. A failure is
// kept as well, so the folders are not searched again for each symbol.
const IconFont& iconFontData() {
    static const IconFont font = [] {
        IconFont f;
        const QStringList roots = dataRoots();
        const QString file = findFile(roots, "MaterialIcons-Regular.ttf");
        std::optional<QByteArray> data = file.isEmpty() ? std::nullopt : namedFile::read(file, maxFontBytes);
        if (!data)
            return f;
        // Set only once the bytes are in hand, so that a non-empty `file` also vouches for `data`.
        f.file = file;
        f.data = std::move(*data);
        f.codepoints = readCodepoints(findFile(roots, "_variables.scss"));
        // 16 is only an initial pixel size; glyphShape sets the wanted one on its own copy.
        f.outlines = QRawFont(f.data, 16);
        return f;
    }();
    return font;
}

constexpr char iconFamily[] = "Material Icons";

// The family of the icon font in Qt's font list, for text set in it; empty
// when it cannot be had.
const QString& iconFamilyName() {
    // Resolved once, and reached only when text or a fallback outline needs the family; drawing
    // from the raw outlines does without it.
    static const QString family = []() -> QString {
        const IconFont& font = iconFontData();
        if (font.file.isEmpty())
            return {};
        // Installed where fontconfig looks, the font needs no second loading
        // (which would also make Qt read the whole font list again).
        if (QFontDatabase::hasFamily(QLatin1String(iconFamily)))
            return QLatin1String(iconFamily);
        // Registers the bytes already read. A negative id means Qt refused them, and the family
        // then stays empty.
        const int id = QFontDatabase::addApplicationFontFromData(font.data);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// The width of a stroke drawn over the filled glyph to imitate a heavier weight. At size 20 it is
// 1.0 from Bold, 0.7 from DemiBold, 0.4 from Medium and nothing below. The tests must run from
// heavy to light, as a bold weight passes all of them.
double strokeFor(QFont::Weight weight, double size) {
    if (weight >= QFont::Bold)
        return size * 0.05;
    if (weight >= QFont::DemiBold)
        return size * 0.035;
    if (weight >= QFont::Medium)
        return size * 0.02;
    return 0.0;
}

// A glyph's outline at the origin of its baseline and the metrics that
// place it, built once per glyph and pixel size.
struct GlyphShape {
    // In coordinates with the baseline at y = 0, so draw() can place it by translation alone.
    QPainterPath path;
    double advance = 0;
    double ascent = 0;
    double descent = 0;
};

// Returns the cached outline, building it on the first request. The reference points into the
// hash, where a later insertion may move it, so use it before asking for another shape.
const GlyphShape& glyphShape(const QString& glyph, double size) {
    // Allocated once and never deleted, so the cached paths are not torn down among other statics
    // at exit.
    static auto* shapes = new QHash<std::pair<QString, int>, GlyphShape>();
    // Sizes that round to the same pixel count share an entry: 15.6 and 16.2 both use 16. Sizes
    // below 1 are raised to 1.
    const int pixels = std::max(1, int(std::lround(size)));
    const auto key = std::make_pair(glyph, pixels);
    auto it = shapes->find(key);
    if (it == shapes->end()) {
        GlyphShape shape;
        // A copy, because setPixelSize below would otherwise change the shared font for later
        // glyphs.
        QRawFont font = iconFontData().outlines;
        const QList<quint32> indexes = font.isValid() ? font.glyphIndexesForString(glyph) : QList<quint32>();
        // Index 0 is the font's missing-glyph box. Anything but one real glyph goes to the
        // fallback.
        if (indexes.size() == 1 && indexes.first() != 0) {
            font.setPixelSize(pixels);
            shape.path = font.pathForGlyph(indexes.first());
            shape.advance = font.advancesForGlyphIndexes(indexes).first().x();
            shape.ascent = font.ascent();
            shape.descent = font.descent();
        } else {
            // Sets the character as text in the icon family instead, with metrics from the same
            // font so that placement still matches the outline.
            const QFont fallback = iconFont(size);
            shape.path.addText(0, 0, fallback, glyph);
            const QFontMetricsF metrics(fallback);
            shape.advance = metrics.horizontalAdvance(glyph);
            shape.ascent = metrics.ascent();
            shape.descent = metrics.descent();
        }
        it = shapes->insert(key, std::move(shape));
    }
    return *it;
}

} // namespace

// Maps the names used by callers to the icon font's glyph names. Several names may share a glyph,
// as "bell" and "bell.fill" do where the font has no separate pair here. A new value must also
// occur in the package's SCSS map, or glyph() returns nothing for it. Keys are unique in the hash,
// so adding one that is already listed replaces its glyph.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> names{
        {"arrow.clockwise", "refresh"},
        {"arrow.down.circle.fill", "download_for_offline"},
        {"arrow.triangle.2.circlepath", "sync"},
        {"arrow.up.forward", "north_east"},
        {"chart.bar", "bar_chart"},
        {"command", "keyboard_command_key"},
        {"folder", "folder"},
        {"gearshape", "settings"},
        {"location.fill", "location_on"},
        {"lock.shield", "shield"},
        {"lock.shield.fill", "security"},
        {"mic.fill", "mic"},
        {"paintbrush", "brush"},
        {"paperplane", "send"},
        {"person.crop.circle", "account_circle"},
        {"play.circle", "play_circle"},
        {"rectangle.dashed.badge.record", "screenshot_monitor"},
        {"rectangle.topthird.inset.filled", "web_asset"},
        {"sidebar.left", "view_sidebar"},
        {"square.and.arrow.down", "file_download"},
        {"square.and.arrow.up", "ios_share"},
        {"tablecells", "table_chart"},
        {"timer", "timer"},
        {"tray.full", "inventory"},
        {"video.fill", "videocam"},
        {"antenna.radiowaves.left.and.right", "cell_tower"},
        {"app", "crop_square"},
        {"arrow.down", "arrow_downward"},
        {"arrow.right", "arrow_forward"},
        {"arrow.up", "arrow_upward"},
        {"bell", "notifications"},
        {"bell.badge", "notifications_active"},
        {"bell.fill", "notifications"},
        {"bolt.fill", "bolt"},
        {"brain.head.profile", "psychology"},
        {"bubble.left.and.bubble.right", "forum"},
        {"bubble.left.fill", "chat_bubble"},
        {"calendar", "calendar_today"},
        {"camera", "photo_camera"},
        {"chart.bar.fill", "bar_chart"},
        {"checklist", "checklist"},
        {"checkmark", "check"},
        {"checkmark.circle.fill", "check_circle"},
        {"chevron.compact.down", "expand_more"},
        {"chevron.compact.up", "expand_less"},
        {"chevron.down", "keyboard_arrow_down"},
        {"chevron.left", "chevron_left"},
        {"chevron.right", "chevron_right"},
        {"chevron.up.chevron.down", "unfold_more"},
        {"circle", "radio_button_unchecked"},
        {"circle.fill", "circle"},
        {"circle.inset.filled", "radio_button_checked"},
        {"clock", "schedule"},
        {"clock.fill", "schedule"},
        {"cloud.rain.fill", "umbrella"},
        {"cup.and.saucer.fill", "local_cafe"},
        {"doc", "insert_drive_file"},
        {"doc.on.clipboard", "content_paste"},
        {"drop.fill", "water_drop"},
        {"externaldrive.fill", "sd_storage"},
        {"eye.fill", "visibility"},
        {"faceid", "face"},
        {"figure.flexibility", "self_improvement"},
        {"figure.stand", "accessibility"},
        {"figure.walk", "directions_walk"},
        {"figure.walk.departure", "directions_walk"},
        {"flag.fill", "flag"},
        {"folder.fill", "folder"},
        {"forward.fill", "fast_forward"},
        {"gearshape.fill", "settings"},
        {"headphones", "headphones"},
        {"heart.fill", "favorite"},
        {"heart.text.square", "volunteer_activism"},
        {"hourglass", "hourglass_empty"},
        {"info.circle", "info_outline"},
        {"internaldrive", "storage"},
        {"key.fill", "key"},
        {"magnifyingglass", "search"},
        {"leaf.fill", "eco"},
        {"plus.circle.fill", "add_circle"},
        {"equal", "calculate"},
        {"ruler", "straighten"},
        {"globe", "public"},
        {"touchid", "fingerprint"},
        // The passwords pages.
        {"sparkle.magnifyingglass", "manage_search"},
        {"key.viewfinder", "vpn_key"},
        {"character.cursor.ibeam", "keyboard"},
        {"eye", "visibility"},
        {"eye.slash", "visibility_off"},
        {"clock.arrow.circlepath", "update"},
        {"clock.badge.checkmark", "history"},
        {"dice", "casino"},
        {"xmark.circle", "highlight_off"},
        {"stop.circle.fill", "stop_circle"},
        {"doc.text.magnifyingglass", "find_in_page"},
        {"camera.fill", "photo_camera"},
        {"questionmark.circle", "help_outline"},
        {"bubble.left.and.bubble.right.fill", "forum"},
        {"text.bubble.fill", "chat"},
        {"questionmark.folder", "folder_off"},
        {"lightbulb.fill", "lightbulb"},
        {"lock.fill", "lock"},
        {"lock.open", "lock_open"},
        {"moon.zzz", "bedtime"},
        {"music.note", "music_note"},
        {"note.text", "sticky_note_2"},
        {"pause.circle.fill", "pause_circle"},
        {"pause.fill", "pause"},
        {"pencil", "edit"},
        {"person.2.fill", "group"},
        {"photo", "image"},
        {"pin", "push_pin"},
        {"pin.fill", "push_pin"},
        {"play.fill", "play_arrow"},
        // The writing tools.
        {"bold", "format_bold"},
        {"italic", "format_italic"},
        {"underline", "format_underlined"},
        {"strikethrough", "strikethrough_s"},
        {"textformat.size.larger", "text_increase"},
        {"textformat.size.smaller", "text_decrease"},
        {"list.bullet", "format_list_bulleted"},
        {"link", "link"},
        {"eraser", "format_clear"},
        {"arrow.counterclockwise", "replay"},
        {"tortoise.fill", "slow_motion_video"},
        {"hare.fill", "fast_forward"},
        {"plus", "add"},
        {"power", "power_settings_new"},
        {"powerplug", "power"},
        {"quote.opening", "format_quote"},
        {"record.circle", "radio_button_checked"},
        {"repeat", "repeat"},
        {"scope", "gps_fixed"},
        {"sparkle", "flare"},
        {"sparkles", "auto_awesome"},
        {"square.grid.2x2", "grid_view"},
        {"square.grid.2x2.fill", "grid_view"},
        {"square.stack.3d.up.fill", "layers"},
        {"stop.fill", "stop"},
        {"sun.max", "wb_sunny"},
        {"sun.max.fill", "light_mode"},
        {"text.aligncenter", "format_align_center"},
        {"text.alignleft", "format_align_left"},
        {"text.badge.minus", "short_text"},
        {"text.bubble", "chat_bubble"},
        {"text.quote", "format_quote"},
        {"textformat", "text_fields"},
        {"trash", "delete"},
        {"tray", "inbox"},
        {"tray.full.fill", "inventory_2"},
        {"waveform", "graphic_eq"},
        {"wind", "air"},
        {"xmark", "close"},
        {"xmark.circle.fill", "cancel"},
        // Media and displays.
        {"backward.fill", "fast_rewind"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"text.page.slash", "speaker_notes_off"},
        {"speaker.fill", "volume_mute"},
        {"speaker.wave.2.fill", "volume_up"},
        {"speaker.wave.3.fill", "volume_up"},
        {"speaker.slash.fill", "volume_off"},
        {"keyboard", "keyboard"},
        {"laptopcomputer", "laptop"},
        {"display", "desktop_windows"},
        {"rectangle.portrait", "crop_portrait"},
        {"ellipsis", "more_horiz"},
        {"circle.lefthalf.filled", "contrast"},
        // The AI usage page.
        {"asterisk", "emergency"},
        {"terminal", "terminal"},
        {"bell.slash", "notifications_off"},
        {"person.crop.circle.badge.exclamationmark", "no_accounts"},
        {"exclamationmark.triangle.fill", "warning"},
        {"arrow.up.forward.app", "open_in_new"},
        {"text.line.last.and.arrowtriangle.forward", "short_text"},
        // The disk pages.
        {"shippingbox", "inventory_2"},
        {"hammer", "build"},
        {"iphone", "phone_iphone"},
        {"cpu", "memory"},
        {"opticaldiscdrive", "album"},
        {"film", "movie"},
        {"arrow.down.circle", "arrow_circle_down"},
        {"trash.fill", "delete"},
        {"xmark.bin", "delete_sweep"},
        {"xmark.bin.fill", "delete_forever"},
        {"checkmark.seal", "verified"},
        {"square.on.square", "filter_none"},
        {"square.stack.3d.up", "layers"},
        {"minus", "remove"},
        // The shelf and its image tools.
        {"wand.and.stars", "auto_fix_high"},
        {"hand.draw", "pan_tool"},
        {"tray.and.arrow.down", "move_to_inbox"},
        {"tray.and.arrow.down.fill", "move_to_inbox"},
        {"crop", "crop"},
        {"person.and.background.dotted", "portrait"},
        {"dot.radiowaves.left.and.right", "wifi_tethering"},
        {"arrow.down.right.and.arrow.up.left", "compress"},
        // Backdrop's sounds, tiles and controls.
        {"waveform.path", "show_chart"},
        {"waveform.badge.magnifyingglass", "blur_on"},
        {"fan.fill", "toys"},
        {"cloud.bolt.fill", "thunderstorm"},
        {"water.waves", "waves"},
        {"moon.stars.fill", "nights_stay"},
        {"flame.fill", "local_fire_department"},
        {"tram.fill", "tram"},
        {"moon.zzz.fill", "bedtime"},
        // The capture studio.
        {"record.circle.fill", "fiber_manual_record"},
        {"play.rectangle.fill", "movie"},
        {"doc.on.doc", "content_copy"},
        {"video.slash", "videocam_off"},
        {"video.slash.fill", "videocam_off"},
        {"mic.slash", "mic_off"},
        {"speaker.slash", "volume_off"},
        {"lightbulb.max.fill", "lightbulb"},
        {"lightbulb", "lightbulb_outline"},
        {"arrow.left.and.right", "swap_horiz"},
        {"camera.rotate", "flip_camera_ios"},
        {"camera.aperture", "camera"},
        // Messaging.
        {"envelope.open", "drafts"},
        {"envelope.open.fill", "drafts"},
        {"exclamationmark.circle.fill", "error"},
        {"face.smiling", "sentiment_satisfied_alt"},
        {"flag.checkered", "sports_score"},
        {"person.badge.plus", "person_add"},
        {"person.crop.circle.badge.plus", "person_add"},
        {"person.crop.circle.badge.xmark", "person_off"},
        // Meetings.
        {"plus.circle", "add_circle_outline"},
        // The phone remote.
        {"checkmark.seal.fill", "verified"},
        {"person.crop.circle.badge.questionmark", "contact_support"},
        {"hand.raised.fill", "pan_tool"},
        {"paperplane.fill", "send"},
        {"camera.viewfinder", "center_focus_strong"},
        // The app manager's pages.
        {"gearshape.2", "miscellaneous_services"},
        {"app.fill", "apps"},
        {"shippingbox.fill", "inventory_2"},
        {"slider.horizontal.3", "tune"},
        {"archivebox.fill", "archive"},
        {"arrow.down.app", "system_update"},
    };
    return names;
}

bool available() {
    const IconFont& font = iconFontData();
    // Valid outlines are enough; only without them is the family looked up, which may have to
    // query or extend Qt's font database.
    return !font.file.isEmpty() && (font.outlines.isValid() || !iconFamilyName().isEmpty());
}

// The one-character string for a symbol, or an empty one if the font is unavailable, the name is
// not in the table or the map lacks its glyph. "gearshape", for example, becomes "settings" and
// then that entry's code point.
QString glyph(const QString& name) {
    const IconFont& font = iconFontData();
    const auto it = table().constFind(name);
    if (!available() || it == table().constEnd())
        return {};
    const auto code = font.codepoints.constFind(*it);
    if (code == font.codepoints.constEnd())
        return {};
    const char32_t c = *code;
    // Converted from UTF-32, so a code point above U+FFFF becomes a surrogate pair and the
    // string's length is 2.
    return QString::fromUcs4(&c, 1);
}

QFont iconFont(double size) {
    QFont font(iconFamilyName());
    // Qt requires a pixel size above zero, hence the minimum of 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // Without this, Qt could fill a missing icon with a character from some unrelated font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// A square of the rounded size, in step with the rounding in glyphShape: 15.6 gives 16 by 16. An
// unknown symbol gives a default, invalid size.
QSizeF sizeOf(const QString& name, double size) {
    if (glyph(name).isEmpty())
        return {};
    const double side = std::max(1.0, std::round(size));
    return {side, side};
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, QFont::Weight weight,
          const QColor& color) {
    const QString g = glyph(name);
    // Also skips fully transparent colours before any outline is built.
    if (g.isEmpty() || color.alpha() == 0)
        return;
    const GlyphShape& shape = glyphShape(g, size);
    const QPainterPath& path = shape.path;
    // Centre the glyph's em box (not its ink) so symbols line up with text.
    const double x = rect.center().x() - shape.advance / 2;
    // The baseline that centres the box from ascent to descent. With the centre at 50, ascent 20
    // and descent 4 it is 58, and the box spans 38 to 62.
    const double y = rect.center().y() + (shape.ascent - shape.descent) / 2;
    // The translation and the render hint must not leak into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(x, y);
    painter.fillPath(path, color);
    const double stroke = strokeFor(weight, size);
    if (stroke > 0) {
        QPen pen(color, stroke);
        // Round joins keep the thickened corners soft instead of cutting them off with the pen's
        // default bevel.
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

// Renders a symbol into a transparent square. Size 15.2 at ratio 2 gives a side of 16 and 32 by 32
// device pixels. An unknown name leaves the pixmap fully transparent.
QPixmap pixmap(const QString& name, double size, QFont::Weight weight, const QColor& color,
               qreal devicePixelRatio) {
    const int side = std::max(1, int(std::ceil(size)));
    QPixmap pm(QSize(side, side) * devicePixelRatio);
    // Set before the painter opens, so that drawing uses logical units and the outline is
    // rasterised at full device resolution.
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, QRectF(0, 0, side, side), name, size, weight, color);
    return pm;
}

// In order of preference; roundedFamily() takes the first one installed.
const QStringList& roundedFamilies() {
    static const QStringList families{QStringLiteral("Quicksand"), QStringLiteral("Comfortaa")};
    return families;
}

namespace {
// Looked up once: the font database does not change while the program runs.
const QString& roundedFamily() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& f : roundedFamilies())
            if (installed.contains(f))
                return f;
        // With no rounded family installed, rounded text uses the same family as plain text.
        return QStringLiteral("Inter");
    }();
    return family;
}
} // namespace

QFont systemFont(double size, QFont::Weight weight, bool rounded) {
    QFont font(rounded ? roundedFamily() : QStringLiteral("Inter"));
    // Whole sizes are set in pixels directly. Without an application or a screen there is no
    // resolution to convert with, so a fractional size is rounded: 11.5 becomes 12.
    if (size == std::round(size) || !qGuiApp || !QGuiApplication::primaryScreen()) {
        font.setPixelSize(std::max(1, int(std::lround(size))));
    } else {
        // Pixel sizes are whole numbers; a size like 11.5 goes through points.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        // A point is 1/72 inch, so 11.5 pixels at 96 dpi are 8.625 points.
        font.setPointSizeF(size * 72.0 / dpi);
    }
    font.setWeight(weight);
    return font;
}

namespace {
// The widest digit's advance, kept for the last font asked on the
// application's thread: a running time asks for one font in every frame (a
// copy of one font compares by its shared data at once). Only a font sized
// in pixels, whose metrics no device's resolution changes (fonts compare
// equal across resolutions). Kept for good, as a font must not outlive the
// application.
double digitCell(const QFont& font, const QFontMetricsF& metrics) {
    // Measures all ten digits, as in a proportional font a 1 may be narrower than an 8.
    const auto widest = [&] {
        double cell = 0;
        for (char d = '0'; d <= '9'; ++d)
            cell = std::max(cell, metrics.horizontalAdvance(QChar(d)));
        return cell;
    };
    const QCoreApplication* app = QCoreApplication::instance();
    // The kept values have no lock, so other threads measure afresh. pixelSize() is -1 for a font
    // sized in points, which sends the fractional sizes from systemFont this way too.
    if (!app || QThread::currentThread() != app->thread() || font.pixelSize() <= 0)
        return widest();
    static QFont* const last = new QFont;
    static double cell = -1;
    // A negative cell marks that nothing has been kept yet; otherwise a changed font forces a new
    // measurement.
    if (cell < 0 || !(font == *last)) {
        cell = widest();
        *last = font;
    }
    return cell;
}
} // namespace

// The width drawTabular takes up, by the same rule: digits count as a full cell, other characters
// as their own advance. With a cell of 8 and a colon of 3, "1:05" is 27 wide and stays so as its
// digits change.
double tabularWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font, metrics);
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

void drawTabular(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font) {
    drawTabular(painter, origin, text, font, 0);
}

// Draws only the characters from index `from` on, but lays out the whole text, so they stand where
// a full drawing would put them. With `from` at or beyond the text's length nothing is drawn.
void drawTabular(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font,
                 qsizetype from) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font, metrics);
    painter.save();
    painter.setFont(font);
    double x = origin.x();
    // `origin` is the top left of the text, whereas drawText expects the baseline.
    const double baseline = origin.y() + metrics.ascent();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // The digit is centred in its cell: with an advance of 5 in a cell of 8 it starts 1.5
            // to the right.
            if (i >= from)
                painter.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(c));
            // Advances for skipped digits as well, by the cell and not the digit's own width, so
            // that nothing after a changing digit shifts.
            x += cell;
        } else {
            if (i >= from)
                painter.drawText(QPointF(x, baseline), QString(c));
            x += advance;
        }
    }
    painter.restore();
}

} // namespace Symbols

/*
 * Turns an icon number into pixels by way of SVG text. A table holds the bare shapes, iconSvg
 * wraps one in a root element that carries the colour and line style, and renderSvg parses that
 * text and paints it into a square. makeIcon and setTintedIcon share this path and differ in
 * canvas and pixel ratio. The theme is read while the text is built, so a finished pixmap keeps
 * its colours after a theme switch until its caller makes a new one.
 */
#include "gui/widgets/icon-catalogue.h"

#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"

#include <QAbstractButton>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Indexed directly by icon number, so the entries must stand in the enum's order: entry 0 is Home,
// entry 32 is Check. The enum, kIconCount and this table change together. A surplus entry does not
// compile, but a missing one leaves a null pointer at the end, which the range check in iconBody
// would let through. Each body is a fragment without a root and inherits stroke, width and caps
// from the one iconSvg adds, unless an element sets its own, as Split and News do with a fill and
// no stroke.
const char* const kBodies[kIconCount] =
    {
        // Home
        R"svg(<path d="M3 9L12 2L21 9V20C21 20.5304 20.7893 21.0391 20.4142 21.4142C20.0391 21.7893 19.5304 22 19 22H5C4.46957 22 3.96086 21.7893 3.58579 21.4142C3.21071 21.0391 3 20.5304 3 20V9Z"/><path d="M9 22V12H15V22"/>)svg",
        // Document
        R"svg(<path d="M15 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V7Z"/><path d="M14 2v4a2 2 0 0 0 2 2h4"/><path d="M10 9H8"/><path d="M16 13H8"/><path d="M16 17H8"/>)svg",
        // List
        R"svg(<line x1="21" x2="3" y1="6" y2="6"/><line x1="15" x2="3" y1="12" y2="12"/><line x1="17" x2="3" y1="18" y2="18"/>)svg",
        // Settings
        R"svg(<path d="M12.22 2h-.44a2 2 0 0 0-2 2v.18a2 2 0 0 1-1 1.73l-.43.24a2 2 0 0 1-2 0l-.15-.08a2 2 0 0 0-2.73.73l-.22.38a2 2 0 0 0 .73 2.73l.15.1a2 2 0 0 1 1 1.72v.51a2 2 0 0 1-1 1.74l-.15.09a2 2 0 0 0-.73 2.73l.22.38a2 2 0 0 0 2.73.73l.15-.08a2 2 0 0 1 2 0l.43.24a2 2 0 0 1 1 1.73V20a2 2 0 0 0 2 2h.44a2 2 0 0 0 2-2v-.18a2 2 0 0 1 1-1.73l.43-.24a2 2 0 0 1 2 0l.15.08a2 2 0 0 0 2.73-.73l.22-.39a2 2 0 0 0-.73-2.73l-.15-.08a2 2 0 0 1-1-1.74v-.5a2 2 0 0 1 1-1.74l.15-.09a2 2 0 0 0 .73-2.73l-.22-.38a2 2 0 0 0-2.73-.73l-.15.08a2 2 0 0 1-2 0l-.43-.24a2 2 0 0 1-1-1.73V4a2 2 0 0 0-2-2z"/><circle cx="12" cy="12" r="3"/>)svg",
        // Split
        R"svg(<path fill="#E4E4E7" stroke="none" d="M19.0275 5C19.0858 5.00093 19.1439 5.0068 19.2014 5.01758C19.2155 5.02023 19.2294 5.02411 19.2434 5.02734C19.2617 5.03158 19.28 5.03576 19.298 5.04102C19.3522 5.05672 19.4046 5.07722 19.4553 5.10156C19.4608 5.10422 19.4664 5.10661 19.4719 5.10938L19.4875 5.11719C19.4978 5.12261 19.5076 5.12899 19.5178 5.13477C19.5626 5.16041 19.6064 5.18867 19.6477 5.22168C19.6746 5.24318 19.701 5.26568 19.7258 5.29004C19.7418 5.30575 19.7559 5.32322 19.7707 5.33984C19.7771 5.3471 19.784 5.35393 19.7902 5.36133C19.9384 5.53804 20.0207 5.76027 20.0207 5.99121L20.0197 12.9941C20.0196 13.5415 19.5679 13.9853 19.0109 13.9854C18.454 13.9852 18.0022 13.5415 18.0021 12.9941V8.41309L12.2385 14.1777V18.4404C12.2382 18.9876 11.7875 19.4315 11.2307 19.4316C10.6737 19.4316 10.2221 18.9877 10.2219 18.4404V13.7715L10.2268 13.6748C10.2492 13.4505 10.3488 13.2393 10.5109 13.0771L16.6037 6.98242H12.0109C11.454 6.98233 11.0023 6.53854 11.0021 5.99121C11.0023 5.44389 11.454 5.00009 12.0109 5H19.0275ZM4.30097 6.0625C4.69824 5.67878 5.33821 5.6847 5.72871 6.0752L9.61836 9.96387C10.0087 10.3543 10.0026 10.9825 9.60566 11.3662C9.20853 11.7496 8.57034 11.7445 8.17988 11.3545L4.28925 7.46387C3.89917 7.07347 3.90418 6.44616 4.30097 6.0625Z"/>)svg",
        // Server
        R"svg(<rect width="20" height="8" x="2" y="2" rx="2" ry="2"/><rect width="20" height="8" x="2" y="14" rx="2" ry="2"/><line x1="6" x2="6.01" y1="6" y2="6"/><line x1="6" x2="6.01" y1="18" y2="18"/>)svg",
        // Feed
        R"svg(<path d="M4 11a9 9 0 0 1 9 9"/><path d="M4 4a16 16 0 0 1 16 16"/><circle cx="5" cy="19" r="1"/>)svg",
        // Grid
        R"svg(<rect width="7" height="7" x="3" y="3" rx="1"/><rect width="7" height="7" x="14" y="3" rx="1"/><rect width="7" height="7" x="14" y="14" rx="1"/><rect width="7" height="7" x="3" y="14" rx="1"/>)svg",
        // Save
        R"svg(<path d="M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/><path d="M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7"/><path d="M7 3v4a1 1 0 0 0 1 1h7"/>)svg",
        // Shield
        R"svg(<path d="M20 13c0 5-3.5 7.5-7.66 8.95a1 1 0 0 1-.67-.01C7.5 20.5 4 18 4 13V6a1 1 0 0 1 1-1c2 0 4.5-1.2 6.24-2.72a1.17 1.17 0 0 1 1.52 0C14.51 3.81 17 5 19 5a1 1 0 0 1 1 1z"/>)svg",
        // Cancel
        R"svg(<circle cx="12" cy="12" r="10"/><path d="m15 9-6 6"/><path d="m9 9 6 6"/>)svg",
        // Globe
        R"svg(<circle cx="12" cy="12" r="10"/><path d="M12 2a14.5 14.5 0 0 0 0 20 14.5 14.5 0 0 0 0-20"/><path d="M2 12h20"/>)svg",
        // Back
        R"svg(<path d="m12 19-7-7 7-7"/><path d="M19 12H5"/>)svg",
        // Plus
        R"svg(<path d="M12 5V19"/><path d="M5 12H19"/>)svg",
        // Language
        R"svg(<path d="m5 8 6 6"/><path d="m4 14 6-6 2-3"/><path d="M2 5h12"/><path d="M7 2h1"/><path d="m22 22-5-10-5 10"/><path d="M14 18h6"/>)svg",
        // Copy
        R"svg(<rect width="14" height="14" x="8" y="8" rx="2" ry="2"/><path d="M4 16c-1.1 0-2-.9-2-2V4c0-1.1.9-2 2-2h10c1.1 0 2 .9 2 2"/>)svg",
        // More
        R"svg(<circle cx="12" cy="5" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="12" cy="19" r="1"/>)svg",
        // Info
        R"svg(<circle cx="12" cy="12" r="10"/><path d="M12 16v-4"/><path d="M12 8h.01"/>)svg",
        // Eye
        R"svg(<path d="M2 12s3-7 10-7 10 7 10 7-3 7-10 7-10-7-10-7Z"/><circle cx="12" cy="12" r="3"/>)svg",
        // EyeOff
        R"svg(<path d="M9.88 9.88a3 3 0 1 0 4.24 4.24"/><path d="M10.73 5.08A10.43 10.43 0 0 1 12 5c7 0 10 7 10 7a13.16 13.16 0 0 1-1.67 2.68"/><path d="M6.61 6.61A13.526 13.526 0 0 0 2 12s3 7 10 7a9.74 9.74 0 0 0 5.39-1.61"/><line x1="2" x2="22" y1="2" y2="22"/>)svg",
        // Download
        R"svg(<path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4"/><polyline points="7 10 12 15 17 10"/><line x1="12" x2="12" y1="15" y2="3"/>)svg",
        // Edit
        R"svg(<path d="M17 3a2.85 2.83 0 1 1 4 4L7.5 20.5 2 22l1.5-5.5Z"/><path d="m15 5 4 4"/>)svg",
        // ChevronDown
        R"svg(<path d="M6 9L12 15L18 9"/>)svg",
        // ChevronRight
        R"svg(<path d="M9 18L15 12L9 6"/>)svg",
        // Trash
        R"svg(<path d="M3 6h18"/><path d="M19 6v14c0 1-1 2-2 2H7c-1 0-2-1-2-2V6"/><path d="M8 6V4c0-1 1-2 2-2h4c1 0 2 1 2 2v2"/><path d="M10 11v6"/><path d="M14 11v6"/>)svg",
        // Share
        R"svg(<circle cx="18" cy="5" r="3"/><circle cx="6" cy="12" r="3"/><circle cx="18" cy="19" r="3"/><line x1="8.59" x2="15.42" y1="13.51" y2="17.49"/><line x1="15.41" x2="8.59" y1="6.51" y2="10.49"/>)svg",
        // Search
        R"svg(<circle cx="11" cy="11" r="8"/><path d="m21 21-4.3-4.3"/>)svg",
        // Close
        R"svg(<path d="M18 6 6 18"/><path d="m6 6 12 12"/>)svg",
        // News
        R"svg(<path fill="#E4E4E7" stroke="none" d="M20 1C20.7957 1 21.5585 1.3163 22.1211 1.87891C22.6837 2.44152 23 3.20435 23 4V20C23 20.7957 22.6837 21.5585 22.1211 22.1211C21.5585 22.6837 20.7957 23 20 23H4C3.9647 23 3.92987 22.9977 3.89551 22.9941C3.13785 22.9677 2.41681 22.659 1.87891 22.1211C1.3163 21.5585 1 20.7957 1 20V11C1 9.34772 2.34772 8 4 8H5V4C5 3.20435 5.3163 2.44152 5.87891 1.87891C6.44152 1.3163 7.20435 1 8 1H20ZM4 10C3.45228 10 3 10.4523 3 11V20C3 20.2652 3.10543 20.5195 3.29297 20.707C3.48051 20.8946 3.73478 21 4 21C4.26522 21 4.51949 20.8946 4.70703 20.707C4.89457 20.5195 5 20.2652 5 20V10H4ZM8 3C7.73478 3 7.4805 3.10543 7.29297 3.29297C7.10543 3.4805 7 3.73478 7 4V20C7 20.3444 6.93703 20.6814 6.82422 21H20C20.2652 21 20.5195 20.8946 20.707 20.707C20.8946 20.5195 21 20.2652 21 20V4C21 3.73478 20.8946 3.48051 20.707 3.29297C20.5195 3.10543 20.2652 3 20 3H8ZM15 17C15.5523 17 16 17.4477 16 18C16 18.5523 15.5523 19 15 19H10C9.44772 19 9 18.5523 9 18C9 17.4477 9.44771 17 10 17H15ZM18 13C18.5523 13 19 13.4477 19 14C19 14.5523 18.5523 15 18 15H10C9.44771 15 9 14.5523 9 14C9 13.4477 9.44771 13 10 13H18ZM18 5C18.5523 5 19 5.44772 19 6V10C19 10.5523 18.5523 11 18 11H10C9.44771 11 9 10.5523 9 10V6C9 5.44772 9.44771 5 10 5H18ZM11 9H17V7H11V9Z"/>)svg",
        // QrCode
        R"svg(<rect width="5" height="5" x="3" y="3" rx="1"/><rect width="5" height="5" x="16" y="3" rx="1"/><rect width="5" height="5" x="3" y="16" rx="1"/><path d="M21 16h-3a2 2 0 0 0-2 2v3"/><path d="M21 21v.01"/><path d="M12 7v3a2 2 0 0 1-2 2H7"/><path d="M3 12h.01"/><path d="M12 3h.01"/><path d="M12 16v.01"/><path d="M16 12h1"/><path d="M21 12v.01"/><path d="M12 21v-1"/>)svg",
        // Refresh
        R"svg(<path d="M21 12a9 9 0 1 1-9-9c2.52 0 4.93 1 6.74 2.74L21 8"/><path d="M21 3v5h-5"/>)svg",
        // Send
        R"svg(<path d="m22 2-7 20-4-9-9-4Z"/><path d="M22 2 11 13"/>)svg",
        // Check
        R"svg(<path d="M20 6 9 17l-5-5"/>)svg",
};

// Paints over whatever the device holds, so callers clear it first. The target is in the painter's
// coordinates, which equal pixels only while the device's pixel ratio is 1. The painter is local
// and ends on return, leaving the device free for its owner to change or copy.
void renderSvg(QPaintDevice* device, const QString& svg, const QRectF& target)
{
    // The conversion to bytes matters: QSvgRenderer takes a QByteArray as SVG content but a
    // QString as a file name.
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(device);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
}

} // namespace

// An unknown number gives a null string, which iconSvg still wraps in a valid root, so the caller
// ends up with a transparent pixmap of the usual size and needs no check of its own.
QString iconBody(int icon)
{
    // With 33 icons, 32 is the last number accepted; -1 and 33 both stop here, before the table is
    // read.
    if (icon < 0 || icon >= kIconCount) return QString();
    return QString::fromLatin1(kBodies[icon]);
}

QString iconSvg(int icon, const QColor& colour)
{
    // The 48 px size is never the drawn size: the renderer fills the target square.
    static const QString kTemplate = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 24 24\" "
        "fill=\"none\" stroke=\"%1\" stroke-width=\"2\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\">%2</svg>");
    // Filled shapes keep their own near-white, which the light theme darkens
    // so that they show on its pale surfaces.
    QString body = iconBody(icon);
    // Works on this call's copy, so the table stays as it is. The match is case sensitive and
    // needs the exact spelling used in the bodies; a filled shape written with another colour
    // would keep it in the light theme.
    if (lightTheme) body.replace(QLatin1String("#E4E4E7"), tc(QColor(0xE4, 0xE4, 0xE7)).name());
    // Both values go in with one arg call, which fills the two places in a single pass. Chained
    // calls would search the inserted text for place markers again.
    return kTemplate.arg(colour.name(), body);
}

// The 24-unit grid is stretched to the requested size and the lines with it: at size 24 the stroke
// is 2 px wide, at 48 it is 4 px.
QPixmap makeIcon(int icon, const QColor& colour, int size)
{
    // A zero or negative size gives a null pixmap, on which no painter could be opened.
    if (size <= 0) return QPixmap();
    QPixmap pixmap(size, size);
    // A new QPixmap starts with undefined contents, so it must be cleared before the glyph is
    // blended onto it.
    pixmap.fill(Qt::transparent);
    renderSvg(&pixmap, iconSvg(icon, colour), QRectF(0, 0, size, size));
    return pixmap;
}

// Replaces the button's icon and icon size; the button must not be null. The canvas is wider than
// the glyph: 112 - 88 leaves 24 pixels, or 6 logical px at ratio 4, as an empty strip on the right
// that keeps the glyph off the text.
void setTintedIcon(QAbstractButton* button, int icon, const QColor& colour)
{
    QPixmap pixmap(112, 88);
    pixmap.fill(Qt::transparent);
    // Drawn while the ratio is still 1, so 88 means real pixels. With the ratio set first, the
    // painter would scale by 4 and most of the glyph would fall outside the pixmap.
    renderSvg(&pixmap, iconSvg(icon, colour), QRectF(0, 0, 88, 88));
    // From here on the pixmap counts as 112 / 4 by 88 / 4, that is 28 x 22 logical px.
    pixmap.setDevicePixelRatio(4);
    button->setIcon(QIcon(pixmap));
    // Set to match the logical size, as the button would otherwise use its style's default icon
    // size.
    button->setIconSize(QSize(28, 22));
}

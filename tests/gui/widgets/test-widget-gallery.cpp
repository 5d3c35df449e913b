// Renders every toolkit widget in both themes into build/screenshots/ for
// people to look at: the widget gallery, the icon contact sheet, the orb's
// states, the home canvas skins and the drawer's gestures. Not golden files.
#include "gui/base/connection-state.h"
#include "gui/base/formatters.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/cap-button.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/day-bars.h"
#include "gui/widgets/drawer-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/engage-bar.h"
#include "gui/widgets/home-canvas.h"
#include "gui/widgets/icon-button.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/latency-trend.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-cell.h"
#include "gui/widgets/lux-h-line.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-panel-champagne.h"
#include "gui/widgets/lux-panel-light.h"
#include "gui/widgets/lux-panel.h"
#include "gui/widgets/lux-rim.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/lux-top-plate.h"
#include "gui/widgets/lux-v-line.h"
#include "gui/widgets/lux-well-light.h"
#include "gui/widgets/lux-well.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/nav-bar-canvas.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/seg-thumb.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/server-row.h"
#include "gui/widgets/sparkline.h"
#include "gui/widgets/split-pill.h"
#include "gui/widgets/state-layer.h"
#include "gui/widgets/status-dot.h"
#include "gui/widgets/toggle.h"
#include "widget-test-support.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The build must define the macro as a string literal, since QStringLiteral is evaluated at
// compile time.
const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

QString themeName(bool light)
{
    return light ? QStringLiteral("light") : QStringLiteral("dark");
}

// The token between the @ signs is replaced by themed() when the label is built, so a label keeps
// the colours of the theme that was set at that moment.
QLabel* caption(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        themed(QStringLiteral("color:@textTertiary@;font-size:11px;background:transparent;")));
    return label;
}

// The token name and size are filled in before themed() sees the string: "textTertiary" and 10
// give "color:@textTertiary@;font-size:10px;", and only then is the token looked up. A token
// passed here must therefore be one that themed() knows.
QLabel* textLabel(const QString& text, int px = 14, const char* token = "textPrimary")
{
    auto* label = new QLabel(text);
    label->setStyleSheet(themed(QStringLiteral("color:@%1@;font-size:%2px;background:transparent;")
                                    .arg(QLatin1String(token))
                                    .arg(px)));
    return label;
}

QLabel* pixmapLabel(const QPixmap& pixmap)
{
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    // The size is in logical pixels: a 36 pixel wide pixmap with a device pixel ratio of 2 gets a
    // label 18 wide. Using the raw size would leave empty space around the mark on scaled
    // displays.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    label->setStyleSheet(QStringLiteral("background:transparent;"));
    return label;
}

// A labelled cell of the gallery grid holding one widget at a fixed size.
QWidget* tile(const QString& name, QWidget* content, QSize size)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(caption(name));
    // A default QSize is invalid, being -1 by -1, and leaves the content at its own size.
    if (size.isValid()) content->setFixedSize(size);
    // The alignment keeps the content at its size on the left instead of stretching it over a grid
    // column that a wider neighbour has set.
    layout->addWidget(content, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return box;
}

// A plain holder for a row of small widgets.
QWidget* row(const QList<QWidget*>& widgets, int spacing = 12)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the widgets stay packed at the left with the given
    // spacing.
    layout->addStretch(1);
    return holder;
}

// Shows the widget and runs the pending events first, so that layouts and polish have been applied
// when it is grabbed. It returns false for an empty grab as well as for a failed write, which the
// caller turns into a test failure. Showing a widget that is already visible changes nothing.
bool save(QWidget* widget, const QString& name)
{
    widget->show();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    const QString path = kShots + QLatin1Char('/') + name;
    return !image.isNull() && image.save(path);
}

// For images painted off screen, which need no show or grab. The folder must exist already;
// initTestCase() creates it.
bool saveImage(const QImage& image, const QString& name)
{
    return image.save(kShots + QLatin1Char('/') + name);
}

// A drawer server row: radio, name, and the hover layer under the radio.
ServerRow* serverRow(const QString& name, bool selected)
{
    auto* entry = new ServerRow;
    entry->setFixedHeight(56);
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    auto* radio = pixmapLabel(radioIcon(selected));
    layout->addWidget(radio);
    // The stretch of 1 gives the name all the width the radio leaves.
    layout->addWidget(textLabel(name, 15), 1);
    entry->setAnchor(radio);
    entry->setSelected(selected);
    // Comes after the radio was added to the layout, so the label already has the row as its
    // parent when the glow is attached.
    if (selected) glowSelected(radio, nullptr);
    return entry;
}

QWidget* togglesAndButtons()
{
    auto* off = new Toggle;
    auto* on = new Toggle;
    on->setCheckedSilently(true);
    auto* disabled = new Toggle;
    disabled->setCheckedSilently(true);
    disabled->setEnabled(false);
    return row({off, on, disabled}, 20);
}

QWidget* iconButtons()
{
    const QColor ink = tc(QColor(250, 250, 250));
    auto* plain = new IconButton(IconMore, ink);
    auto* hovered = new IconButton(IconRefresh, ink);
    // No pointer hovers over the page, so the hover and press strengths are set directly to their
    // full value. The pressed button gets both, as a real press happens under the pointer.
    hovered->layer()->setHoverT(1);
    auto* pressed = new IconButton(IconTrash, ink);
    pressed->layer()->setHoverT(1);
    pressed->layer()->setPressT(1);
    return row({plain, hovered, pressed}, 4);
}

QWidget* captionButtons()
{
    QList<QWidget*> caps;
    // The order follows the tile's title in controlsSection(): theme, minimise, close. The hovered
    // close button is added after them, so a change here needs the same change in that title.
    for (int kind : {2, 0, 1})
        caps.append(new CapButton(kind));
    auto* closeHover = new CapButton(CapButton::Close);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // This button is driven by a made-up enter event rather than a layer value. sendEvent()
    // delivers it at once, so the button has handled it before it goes into the row.
    QApplication::sendEvent(closeHover, &enter);
    caps.append(closeHover);
    return row(caps, 2);
}

QWidget* hoveredPill()
{
    auto* pill = new SplitPill;
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->addWidget(pixmapLabel(makeIcon(IconShield, tc(QColor(228, 228, 231)), 18)));
    layout->addWidget(textLabel(QStringLiteral("OWG · Auto"), 14, "textSecondary"));
    pill->setHoverT(1);
    return pill;
}

QWidget* serverRows()
{
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(serverRow(QStringLiteral("Frankfurt · OWG"), true));
    ServerRow* hovered = serverRow(QStringLiteral("Amsterdam · WireGuard"), false);
    hovered->layer()->setHoverT(1);
    layout->addWidget(hovered);
    layout->addWidget(serverRow(QStringLiteral("Helsinki · Xray"), false));
    return rows;
}

QWidget* radioMarks()
{
    // The list order matches the tile's title in controlsSection(): sheet on and off, protocol 0,
    // 1 and 2, then drawer on and off.
    QList<QWidget*> marks;
    marks << pixmapLabel(radioPixmap(true)) << pixmapLabel(radioPixmap(false))
          << pixmapLabel(protoRadioPixmap(0)) << pixmapLabel(protoRadioPixmap(1))
          << pixmapLabel(protoRadioPixmap(2)) << pixmapLabel(radioIcon(true))
          << pixmapLabel(radioIcon(false));
    QWidget* marksRow = row(marks, 14);
    // Applied only after row() has placed the marks in their holder, as in serverRow(), where the
    // radio also has its parent before it gets the glow.
    glowSelected(marks[0], nullptr);
    return marksRow;
}

// Lays its tiles on a grid three columns wide. The segmented control spans columns 1 and 2 of the
// second row, and the server rows span columns 0 and 1 of the third, whose height of 168 is three
// rows of 56.
QWidget* controlsSection()
{
    auto* section = new QWidget;
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(tile(QStringLiteral("Toggle off / on / disabled"), togglesAndButtons(), QSize(220, 56)),
                    0, 0);
    grid->addWidget(tile(QStringLiteral("IconButton / hover / press"), iconButtons(), QSize(220, 56)), 0, 1);
    grid->addWidget(tile(QStringLiteral("CapButton theme / min / close / close hovered"), captionButtons(),
                         QSize(220, 40)),
                    0, 2);
    grid->addWidget(tile(QStringLiteral("SplitPill hovered"), hoveredPill(), QSize(180, 40)), 1, 0);
    SegCell* first = nullptr;
    SegCell* second = nullptr;
    QFrame* seg = makeSegmented({QStringLiteral("Via VPN"), QStringLiteral("Direct")}, &first, &second, {});
    // The two cells are known only here, but the choice between them is made in screenshots() once
    // the page is shown. Dynamic properties on the frame carry them there; they are stored as
    // QObject pointers and cast back to widgets on reading.
    seg->setProperty("galleryFirst", QVariant::fromValue<QObject*>(first));
    seg->setProperty("gallerySecond", QVariant::fromValue<QObject*>(second));
    grid->addWidget(tile(QStringLiteral("Segmented control"), seg, QSize(300, 48)), 1, 1, 1, 2);
    grid->addWidget(
        tile(QStringLiteral("ServerRow selected (glow) / hovered / plain"), serverRows(), QSize(330, 168)), 2,
        0, 1, 2);
    grid->addWidget(tile(QStringLiteral("radio sheet on/off, protocol 0/1/2, drawer on/off"), radioMarks(),
                         QSize(300, 40)),
                    2, 2);
    return section;
}

QWidget* labelsSection()
{
    auto* section = new QWidget;
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* shortLabel = new ElideLabel(QStringLiteral("Frankfurt"));
    auto* longLabel = new ElideLabel(QStringLiteral("Frankfurt am Main · dedicated server number forty-two"));
    auto* scrolled = new ElideLabel(QStringLiteral("Frankfurt am Main · dedicated server number forty-two"));
    for (ElideLabel* label : {shortLabel, longLabel, scrolled})
        label->setStyleSheet(
            themed(QStringLiteral("color:@textPrimary@;font-size:16px;background:transparent;")));
    // screenshots() finds this label by its name to put its marquee mid-way, so the name has to be
    // the same in both places. The label beside it has the same text and stays elided for
    // comparison.
    scrolled->setObjectName(QStringLiteral("galleryMarquee"));
    grid->addWidget(tile(QStringLiteral("ElideLabel fits"), shortLabel, QSize(200, 24)), 0, 0);
    grid->addWidget(tile(QStringLiteral("ElideLabel elided"), longLabel, QSize(200, 24)), 0, 1);
    grid->addWidget(tile(QStringLiteral("ElideLabel mid-marquee"), scrolled, QSize(200, 24)), 0, 2);

    // The first amount is 1536 times 1048576 bytes, which is 1.5 times 1073741824; the second is
    // just under 0.7 of 1048576. The pair shows figures on either side of a unit change.
    auto* rich = new QLabel(formatBytesRich(1536.0 * 1048576) + QStringLiteral("&nbsp;&nbsp;") +
                            formatBytesRich(734003.0));
    rich->setStyleSheet(themed(QStringLiteral("color:@textPrimary@;background:transparent;")));
    grid->addWidget(tile(QStringLiteral("formatBytesRich"), rich, QSize(220, 36)), 1, 0);
    grid->addWidget(
        tile(QStringLiteral("formatBytes / durationText"),
             textLabel(formatBytes(1.5 * 1073741824.0) + QStringLiteral(" · ") + durationText(125)),
             QSize(220, 24)),
        1, 1);
    return section;
}

QWidget* surfacesSection()
{
    auto* section = new QWidget;
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QWidget*>> surfaces{
        {QStringLiteral("LuxCell"), new LuxCell},
        {QStringLiteral("LuxPanel"), new LuxPanel},
        {QStringLiteral("LuxPanelChampagne"), new LuxPanelChampagne},
        {QStringLiteral("LuxPanelLight"), new LuxPanelLight},
        {QStringLiteral("LuxRim"), new LuxRim},
        {QStringLiteral("LuxTopPlate"), new LuxTopPlate},
        {QStringLiteral("LuxWell"), new LuxWell},
        {QStringLiteral("LuxWellLight"), new LuxWellLight},
        {QStringLiteral("LuxSheet"), new LuxSheet},
        {QStringLiteral("NavBarCanvas"), new NavBarCanvas},
    };
    // Five surfaces to a row: index 5, LuxTopPlate, gives row 1, column 0. The ten entries fill
    // rows 0 and 1, so the tiles below start at row 2. An eleventh entry would land on the cell of
    // the line samples, and the later rows would have to move down.
    for (int i = 0; i < surfaces.size(); ++i)
        grid->addWidget(tile(surfaces[i].first, surfaces[i].second, QSize(160, 80)), i / 5, i % 5);

    // The strength is chosen while the widget is built, so the theme must be set before this
    // section is made. homePage() uses the same pair for its upper rule.
    auto* hline = new LuxHLine(lightTheme ? 90 : 64);
    auto* indicator = new LuxIndicator;
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 8, 0, 8);
    linesLayout->setSpacing(14);
    hline->setFixedWidth(160);
    indicator->setFixedSize(90, 6);
    linesLayout->addWidget(hline);
    linesLayout->addWidget(indicator);
    grid->addWidget(tile(QStringLiteral("LuxHLine, LuxIndicator"), lines, QSize(160, 50)), 2, 0);
    auto* vline = new LuxVLine;
    vline->setFixedHeight(50);
    grid->addWidget(tile(QStringLiteral("LuxVLine"), row({vline}), QSize(40, 50)), 2, 1);

    auto* dots = row({new StatusDot, new StatusDot});
    // row() hands back only the holder, so the second dot is found again through the children,
    // which are listed in the order they were added.
    dots->findChildren<StatusDot*>().last()->setOn(true);
    dots->findChildren<StatusDot*>().last()->phase = 1.57;
    grid->addWidget(tile(QStringLiteral("StatusDot off / on"), dots, QSize(60, 20)), 2, 2);

    auto* word = new LuxWord(QStringLiteral("Disconnected"));
    word->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    word->setFont(refFont(38, 700, -0.5));
    grid->addWidget(tile(QStringLiteral("LuxWord"), word, QSize(300, 46)), 2, 3, 1, 2);

    auto* bar = new LuxCaption;
    // The dot belongs to the caption bar and is switched on through it, so the sample shows the
    // bar in its connected look.
    bar->dot->setOn(true);
    grid->addWidget(tile(QStringLiteral("LuxCaption"), bar, QSize(420, 34)), 3, 0, 1, 3);
    return section;
}

QWidget* chartsSection()
{
    auto* section = new QWidget;
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* uptime = new DayBars;
    // Made-up figures, one per label from 11 to 17. They are spread out so that one picture covers
    // full, middling and low values as well as an entry of -1. Both lists need seven entries, as
    // the loops index them without a check.
    const QList<int> percents{100, 100, 97, -1, 85, 60, 100};
    for (int i = 0; i < 7; ++i)
        uptime->days.append({QStringLiteral("%1").arg(11 + i), percents[i]});
    auto* trend = new LatencyTrend;
    const QList<int> averages{42, 130, 180, -1, 320, 460, 90};
    for (int i = 0; i < 7; ++i)
        trend->days.append({QStringLiteral("%1").arg(11 + i), averages[i]});
    auto* spark = new Sparkline;
    for (int i = 0; i < 40; ++i)
        spark->samples.append(i % 13 == 7 ? -1 : int(60 + 140 * (1 + std::sin(i * 0.4))));
    grid->addWidget(tile(QStringLiteral("DayBars"), uptime, QSize(200, 34)), 0, 0);
    grid->addWidget(tile(QStringLiteral("LatencyTrend"), trend, QSize(200, 64)), 0, 1);
    grid->addWidget(tile(QStringLiteral("Sparkline"), spark, QSize(200, 28)), 0, 2);
    return section;
}

// Puts both connection controls into a chosen moment by writing their state and animation values
// directly. setState() comes first for each, and the values are written after it so that they are
// the last word before the page is shown.
QWidget* connectSection()
{
    auto* section = new QWidget;
    auto* layout = new QHBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* circle = new CircleButton;
    circle->setState(kConnecting);
    circle->spin = 30;
    auto* bar = new EngageBar;
    bar->setState(kConnected);
    bar->setKnob(1.0);
    // Moves each property animation below the bar to its end, so the picture shows the finished
    // look instead of an early frame of a transition.
    for (auto* anim : bar->findChildren<QPropertyAnimation*>())
        anim->setCurrentTime(anim->duration());
    bar->glow = 1.2;
    layout->addWidget(tile(QStringLiteral("CircleButton connecting"), circle, QSize(220, 220)));
    layout->addWidget(tile(QStringLiteral("EngageBar connected"), bar, QSize(380, 88)), 0, Qt::AlignTop);
    layout->addStretch(1);
    return section;
}

// The gallery page: every widget of the toolkit on a page background.
QWidget* galleryPage()
{
    auto* page = new LuxBg;
    page->panelTop = 0;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    for (QWidget* section :
         {controlsSection(), labelsSection(), surfacesSection(), chartsSection(), connectSection()})
        layout->addWidget(section);
    layout->addStretch(1);
    // The page is wider and taller than a real window so that the sections fit in one grab; the
    // stretch above takes up the spare height.
    page->resize(1000, 1400);
    return page;
}

// Paints straight onto an image, with no widget involved. Each cell holds one icon at 52, 24 and
// 16 pixels, each size in another colour, with the icon's number beneath, so that a picture can be
// matched to its constant.
QImage iconSheet()
{
    const int cell = 96;
    // Room for 33 cells, 1056 by 288 pixels. Icons numbered from 33 on would be painted below the
    // edge and be lost, so the row count has to grow with the catalogue.
    QImage sheet(cell * 11, cell * 3, QImage::Format_ARGB32);
    sheet.fill(paletteColor(kBgBase));
    QPainter painter(&sheet);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int icon = 0; icon < kIconCount; ++icon) {
        // Fills the sheet row by row: icon 13 gives column 2 and row 1, so its cell starts at
        // (192, 96).
        const QPoint origin((icon % 11) * cell, (icon / 11) * cell);
        painter.drawPixmap(origin + QPoint(8, 8), makeIcon(icon, tc(QColor(250, 250, 250)), 52));
        painter.drawPixmap(origin + QPoint(66, 8), makeIcon(icon, paletteColor(kAccentLight), 24));
        painter.drawPixmap(origin + QPoint(70, 40), makeIcon(icon, paletteColor(kTextSecondary), 16));
        painter.setPen(paletteColor(kTextTertiary));
        // The number's box runs from 66 to 90 within the 96 pixel cell, clear of the large icon,
        // which ends at 60.
        painter.drawText(QRect(origin + QPoint(0, 66), QSize(cell, 24)), Qt::AlignCenter,
                         QString::number(icon));
    }
    return sheet;
}

// The orb in each state at one fixed phase, plus the idle orb hovered.
QWidget* orbStrip()
{
    auto* page = new LuxBg;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    // The loop's last value, 4, stands for the hovered orb: it is put in state 0 like the first
    // one and then sent an enter event. A fifth state would need another value for it.
    for (int state = 0; state <= 4; ++state) {
        auto* orb = new LuxOrb;
        orb->setState(state == 4 ? 0 : state);
        orb->phase = 0.15;
        orb->spin = 1.2;
        // The level normally eases up tick by tick, so it is given its end value here: 1 for state
        // 3 and 0 for the others.
        orb->level = state == 3 ? 1.0 : 0.0;
        if (state == 4) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(orb, &enter);
        }
        layout->addWidget(tile(state == 4 ? QStringLiteral("hovered") : QStringLiteral("state %1").arg(state),
                               orb, QSize(196, 196)));
    }
    // Each tile is 196 wide plus its 8 pixel margins on both sides, so 212; five of them and the
    // page's two margins of 12 make 1084.
    page->resize(5 * 212 + 24, 250);
    return page;
}

// Declared ahead because clusterPanel() uses it and is defined first.
QHBoxLayout* telemetryCells(int variant);

// The status cluster of a home page skin: panel, state word and three cells.
QWidget* clusterPanel(int variant)
{
    QWidget* panel = nullptr;
    // Variants 0, 4 and 8 have no panel of their own and take the default, a bare widget through
    // which the canvas shows.
    switch (variant) {
    case 1:
        panel = new LuxPanel;
        break;
    case 3:
        panel = new LuxRim;
        break;
    case 5:
        panel = new LuxPanelLight;
        break;
    case 6:
        panel = new LuxPanelChampagne;
        break;
    case 7:
        panel = new LuxTopPlate;
        break;
    default:
        panel = new QWidget;
        break;
    }
    auto* cluster = new QVBoxLayout(panel);
    // Panels with an edge get padding below the cells, and the top plate a little less. The bare
    // ones get none, as nothing is drawn around them and the page adds its own spacing.
    const bool boxed = variant == 1 || variant == 3 || variant == 5 || variant == 6;
    if (boxed)
        cluster->setContentsMargins(16, 12, 16, 16);
    else if (variant == 7)
        cluster->setContentsMargins(20, 12, 20, 14);
    else
        cluster->setContentsMargins(20, 12, 20, 0);
    auto* word = new LuxWord(QStringLiteral("Disconnected"));
    // The light panel needs dark text even in the dark theme, so variant 5 gets its own colour.
    word->setStyleSheet(themed(variant == 5
                                   ? QStringLiteral("color:#09090B;background:transparent;border:none;")
                                   : QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    word->setFont(refFont(38, 700, -0.5));
    word->setFixedHeight(46);
    cluster->addWidget(word);
    cluster->addLayout(telemetryCells(variant));
    return panel;
}

// The three telemetry cells of a skin, with rules between plain cells.
QHBoxLayout* telemetryCells(int variant)
{
    const bool plain = variant == 4 || variant == 7 || variant == 9;
    auto* cells = new QHBoxLayout;
    // Plain cells sit closer together because the rule between them adds its own width and one
    // more gap.
    cells->setSpacing(plain ? 6 : 10);
    const QStringList names{QStringLiteral("RX"), QStringLiteral("TX"), QStringLiteral("UPTIME")};
    const QStringList figures{QStringLiteral("0 B"), QStringLiteral("0 B"), QStringLiteral("00:00")};
    for (int i = 0; i < 3; ++i) {
        QWidget* cell = nullptr;
        if (variant == 1)
            cell = new LuxWell;
        else if (variant == 5)
            cell = new LuxWellLight;
        else
            cell = plain ? new QWidget : new LuxCell;
        // A rule goes before the second and third cell only, so the row reads cell, rule, cell,
        // rule, cell with none at the ends.
        if (plain && i > 0) cells->addWidget(new LuxVLine);
        cell->setFixedHeight(58);
        auto* inner = new QVBoxLayout(cell);
        inner->setContentsMargins(10, 6, 10, 8);
        inner->addWidget(textLabel(names[i], 10, "textTertiary"));
        inner->addWidget(textLabel(figures[i], 18, variant == 5 ? "textInverted" : "textPrimary"));
        // Equal stretch shares the width evenly among the cells, while the rules keep their own
        // width.
        cells->addWidget(cell, 1);
    }
    return cells;
}

// The collapsed drawer at the canvas's bottom, with the server name it watches.
DrawerFrame* collapsedDrawer(QWidget* canvas)
{
    // The canvas is the parent but its layout does not know the drawer, so the drawer lies over
    // the page and is placed by hand.
    auto* drawer = new DrawerFrame(canvas);
    drawer->largeRadius = true;
    // Reads the canvas size, so that must be set before the call, as homePage() does. On the 360
    // by 640 page the drawer covers y from 497 to 640.
    drawer->setGeometry(0, canvas->height() - 143, canvas->width(), 143);
    auto* layout = new QVBoxLayout(drawer);
    layout->setContentsMargins(20, 18, 20, 0);
    auto* name = new ElideLabel(QStringLiteral("Frankfurt · OWG"));
    name->setStyleSheet(themed(QStringLiteral("color:@textPrimary@;font-size:22px;font-weight:700;")));
    name->setFixedHeight(30);
    // DrawerHarness counts on this order of name, hint and stretch when it inserts its list.
    layout->addWidget(name);
    layout->addWidget(textLabel(QStringLiteral("Tap or drag up for servers"), 13, "textTertiary"));
    layout->addStretch(1);
    drawer->watched = name;
    return drawer;
}

// A mock home page: the canvas skin with its cluster, the rules, the orb and
// the collapsed drawer.
QWidget* homePage(int variant, QWidget* parent)
{
    auto* canvas = new HomeCanvas(variant, parent);
    // Given start values put the canvas art at the same point of its motion for each skin, so that
    // the skins can be compared side by side.
    canvas->phase = 1.3;
    canvas->drift = 0.35;
    canvas->setFixedSize(360, 640);
    auto* layout = new QVBoxLayout(canvas);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new LuxCaption);
    layout->addWidget(clusterPanel(variant));
    layout->addSpacing(8);
    layout->addWidget(new LuxHLine(lightTheme ? 90 : 64));
    layout->addStretch(1);
    auto* orb = new LuxOrb;
    orb->phase = 0.15;
    layout->addWidget(orb, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(new LuxHLine(lightTheme ? 60 : 34));
    // Keeps the layout out of the drawer's area: 143 for the drawer itself and 12 as a gap above
    // it. The first figure has to match the height in collapsedDrawer().
    layout->addSpacing(143 + 12);
    // The returned pointer is not needed, as the canvas owns the drawer and DrawerHarness looks it
    // up again by type.
    collapsedDrawer(canvas);
    return canvas;
}

QWidget* homeVariants()
{
    // A palette, not a style sheet: a sheet's background would reach the plain
    // cluster widgets of the pages too.
    auto* page = new QWidget;
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(32, 32, 32));
    page->setPalette(palette);
    // Has the page filled with the window colour set above.
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(8);
    const QList<int> variants{0, 1, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < variants.size(); ++i) {
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(QStringLiteral("clusterVariant %1").arg(variants[i]));
        title->setStyleSheet(QStringLiteral("color:#DDDDDD;font-size:12px;background:transparent;"));
        cellLayout->addWidget(title);
        cellLayout->addWidget(homePage(variants[i], nullptr));
        // Four pages to a row: index 5, variant 6, goes to row 1, column 1.
        grid->addWidget(cell, i / 4, i % 4);
    }
    return page;
}

// Wires a drawer the way the home page does: drags pin it to the bottom,
// a tap or an upward release opens it, a downward one closes it.
struct DrawerHarness
{
    // Both pointers are borrowed. The home widget must contain a drawer, since the constructor
    // uses the one it finds without a check.
    QWidget* page;
    DrawerFrame* drawer;
    bool expanded = false;

    // Starts without a parent; the constructor's insertWidget() makes it a child of the drawer,
    // which then deletes it.
    QWidget* list = new QWidget;

    explicit DrawerHarness(QWidget* home) : page(home), drawer(home->findChild<DrawerFrame*>())
    {
        // The callbacks hold this harness by address. It must not be copied or moved once made,
        // and it must still exist whenever the drawer handles an event.
        drawer->onDrag = [this](int h) {
            list->show();
            // Keeps the drawer between its collapsed height and the full page: on the 640 page a
            // wish for 900 gives 640.
            place(qBound(drawer->collapsedHeight, h, page->height()));
        };
        drawer->onTap = [this] { animate(!expanded); };
        drawer->onRelease = [this](bool up) { animate(up); };
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 12, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < 4; ++i)
            rows->addWidget(serverRow(QStringLiteral("Server %1 · OWG").arg(i + 1), i == 0));
        // The list is shown only while the drawer is pulled up or open.
        list->hide();
        // Index 2 is the place after the name and the hint and before the stretch, so the list
        // takes up the room that opens as the drawer grows.
        static_cast<QVBoxLayout*>(drawer->layout())->insertWidget(2, list);
    }

    // Keeps the bottom edge on the page's bottom while the height changes: on the 640 page a
    // height of 393 gives a top of 247. setFixedHeight() is needed as well, because after the
    // first call the old fixed height would hold setGeometry() to that size. Raising keeps the
    // drawer above the page's other widgets.
    void place(int height)
    {
        drawer->setGeometry(0, page->height() - height, page->width(), height);
        drawer->setFixedHeight(height);
        drawer->raise();
    }

    void animate(bool open)
    {
        expanded = open;
        list->setVisible(open);
        const int h = page->height();
        // Open, the drawer leaves about a tenth of the page free, less 21 pixels. A page of 640
        // gives 640 + 21 - 64 = 597, so the top stops at 43.
        const int target = open ? h + 21 - int(std::lround(0.1 * h)) : drawer->collapsedHeight;
        QPropertyAnimation anim(drawer, "drawerHeight");
        anim.setDuration(200);
        anim.setStartValue(drawer->height());
        anim.setEndValue(target);
        QObject::connect(&anim, &QVariantAnimation::valueChanged,
                         [this](const QVariant& v) { place(v.toInt()); });
        anim.start();
        // Jumps to the end of the 200 ms instead of waiting. This emits the last value, so place()
        // has run with the target height before the local animation goes out of scope. The figure
        // must not be less than the duration set above.
        anim.setCurrentTime(200);
    }

    // Builds one mouse event from a global height. The drawer moves during a drag, so the local
    // position is worked out afresh each time while the global one stays the steady reference.
    void send(QEvent::Type type, int globalY)
    {
        const QPointF global(drawer->mapToGlobal(QPoint(100, 0)).x(), globalY);
        QMouseEvent event(type, drawer->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drawer, &event);
    }

    // Presses and moves without a release, so the drawer is left in the middle of the gesture. Ten
    // steps from y to y - 250 go 25 pixels at a time; multiplying before dividing makes the last
    // step land exactly on the target.
    void drag(int from, int to)
    {
        send(QEvent::MouseButtonPress, from);
        for (int step = 1; step <= 10; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 10);
    }
};

// Puts three shots side by side: collapsed, mid-drag and open. Each gets a new home page and
// harness, so no gesture starts from what the one before left behind.
QImage drawerSequence()
{
    // Each page is 360 by 640 with gaps of 8 between and beside, and 4 above and below. The shots
    // start at x 8, 376 and 744, and the image is 1112 by 648.
    QImage out(3 * 368 + 8, 648, QImage::Format_ARGB32);
    out.fill(QColor(32, 32, 32));
    QPainter painter(&out);
    for (int shot = 0; shot < 3; ++shot) {
        QWidget* home = homePage(4, nullptr);
        home->show();
        // Lets the window get its place and layout first, since the gestures below are given in
        // global coordinates.
        QCoreApplication::processEvents();
        DrawerHarness harness(home);
        // At 600 from the page's top the point lies within the collapsed drawer, which begins at
        // 497.
        const int bottom = home->mapToGlobal(QPoint(0, 600)).y();
        if (shot == 1) {
            // Mid-drag, 250 px up: the drawer follows the finger.
            harness.drag(bottom, bottom - 250);
        } else if (shot == 2) {
            // A tap opens it all the way.
            harness.send(QEvent::MouseButtonPress, bottom);
            harness.send(QEvent::MouseButtonRelease, bottom);
        }
        QCoreApplication::processEvents();
        painter.drawImage(8 + shot * 368, 4, home->grab().toImage());
        // Deleted while the harness is still in scope, so the drawer and its callbacks go before
        // the object they refer to.
        delete home;
    }
    return out;
}

} // namespace

// Runs the same drawing once per theme and writes five pictures each time, with the theme in the
// file name. The test checks only that the pictures could be drawn and saved; how they look is
// left to the reader.
class TestWidgetGallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each data row, even a failed one, so the dark theme is back before anything else
    // runs.
    void cleanup() { WidgetTest::setTheme(false); }
    void screenshots_data();
    void screenshots();
};

void TestWidgetGallery::initTestCase()
{
    // A failure in here makes Qt Test skip the screenshots, so none are drawn without the fonts or
    // the folder.
    QVERIFY(WidgetTest::loadFonts());
    QVERIFY(QDir().mkpath(kShots));
}

void TestWidgetGallery::screenshots_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("dark") << false;
    QTest::newRow("light") << true;
}

void TestWidgetGallery::screenshots()
{
    QFETCH(bool, light);
    // Must come before any widget is built, because the builders read the theme while they make
    // style sheets, icons and line strengths.
    WidgetTest::setTheme(light);
    const QString theme = themeName(light);

    std::unique_ptr<QWidget> gallery(galleryPage());
    gallery->show();
    QCoreApplication::processEvents();
    // Settle what the page's owners would: the segment choice and a marquee mid-way.
    for (QFrame* bar : gallery->findChildren<QFrame*>()) {
        auto* first = qobject_cast<QWidget*>(bar->property("galleryFirst").value<QObject*>());
        auto* second = qobject_cast<QWidget*>(bar->property("gallerySecond").value<QObject*>());
        if (!first || !second) continue;
        styleSegment(first, false);
        styleSegment(second, true);
        // Moves the thumb's animation forward to 180 ms at once, so that it is not caught on its
        // way to the second segment.
        bar->findChild<SegThumb*>()->animation()->setCurrentTime(180);
    }
    if (auto* marquee = gallery->findChild<ElideLabel*>(QStringLiteral("galleryMarquee"))) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // The label gets the enter event a real hover would bring and is then started directly, so
        // the picture does not have to wait for the scrolling to begin.
        QApplication::sendEvent(marquee, &enter);
        marquee->startMarquee();
        // A third of the way through, the text is caught while it scrolls.
        marquee->animation()->setCurrentTime(marquee->animation()->duration() / 3);
    }
    for (Toggle* toggle : gallery->findChildren<Toggle*>())
        toggle->syncKnobGlow();
    QVERIFY(save(gallery.get(), QStringLiteral("widgets-%1.png").arg(theme)));
    QVERIFY(saveImage(iconSheet(), QStringLiteral("icons-%1.png").arg(theme)));

    std::unique_ptr<QWidget> orbs(orbStrip());
    QVERIFY(save(orbs.get(), QStringLiteral("orb-states-%1.png").arg(theme)));

    std::unique_ptr<QWidget> homes(homeVariants());
    // One picture holds all the skins, so a missing skin has to be added to the list in
    // homeVariants().
    QVERIFY(save(homes.get(), QStringLiteral("home-canvas-%1.png").arg(theme)));

    QVERIFY(saveImage(drawerSequence(), QStringLiteral("drawer-%1.png").arg(theme)));
}

QTEST_MAIN(TestWidgetGallery)
#include "test-widget-gallery.moc"

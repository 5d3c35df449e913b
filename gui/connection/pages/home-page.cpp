#include "gui/connection/pages/home-page.h"

#include "gui/base/connection-state.h"
#include "gui/base/formatters.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/connection-display.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/widgets/lux-cell.h"
#include "gui/widgets/lux-h-line.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-panel-champagne.h"
#include "gui/widgets/lux-panel-light.h"
#include "gui/widgets/lux-panel.h"
#include "gui/widgets/lux-rim.h"
#include "gui/widgets/lux-top-plate.h"
#include "gui/widgets/lux-v-line.h"
#include "gui/widgets/lux-well-light.h"
#include "gui/widgets/lux-well.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/paint-helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kClear = QStringLiteral("background:transparent;border:none;");

QLabel* plainLabel(const QString& text, const QFont& font, const QString& colour, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(themed(QStringLiteral("color:%1;").arg(colour) + kClear));
    return label;
}

// The variants whose tiles sit close together with rules between them.
bool narrowTiles(int variant)
{
    return variant == 4 || variant == 7 || variant == 9;
}

// The variants whose panel sits in a row with 20 px side margins.
bool framedPanel(int variant)
{
    return variant == 1 || variant == 3 || variant == 5 || variant == 6;
}

} // namespace

HomePage::HomePage(int variant, QWidget* parent) : HomeCanvas(variant, parent), skinVariant(variant)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addSpacing(18);
    QWidget* status = buildStatusPanel();
    if (framedPanel(variant)) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(20, 0, 20, 0);
        row->addWidget(status);
        root->addLayout(row);
    } else {
        root->addWidget(status);
    }
    root->addSpacing(12);
    root->addStretch(1);
    orb = new LuxOrb(this);
    orb->setFixedSize(196, 196);
    orb->onClick = [this] {
        if (onConnectControl) onConnectControl();
    };
    auto* orbRow = new QHBoxLayout;
    orbRow->addStretch();
    orbRow->addWidget(orb);
    orbRow->addStretch();
    root->addLayout(orbRow);
    root->addStretch(1);
    auto* pillWrap = new QWidget(this);
    pillWrap->setObjectName(QStringLiteral("splitPillRow"));
    pillWrap->setStyleSheet(kClear);
    splitRow = new QHBoxLayout(pillWrap);
    splitRow->setContentsMargins(16, 0, 16, 0);
    root->addWidget(pillWrap);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    // #3A3A3F is the theme table's name of the dark #232326: the light theme
    // then gets its own rule colour instead of a black line.
    divider->setStyleSheet(themed(QStringLiteral("background-color:#3a3a3f;border:none;")));
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(20, 0, 20, 0);
    dividerRow->addWidget(divider);
    root->addLayout(dividerRow);
    root->addSpacing(10);
    root->addSpacing(143); // the collapsed drawer lies here
    telemetry = new QLabel(this);
    telemetry->setObjectName(QStringLiteral("telemetry"));
    telemetry->hide();
    serverDrawer = new ServerDrawer(this);
}

QWidget* HomePage::buildStatusPanel()
{
    panel = panelSurface();
    const int v = skinVariant;
    const int side = framedPanel(v) ? 16 : 20;
    const int bottom = framedPanel(v) ? 16 : (v == 7 ? 14 : 0);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(side, 12, side, bottom);
    column->setSpacing(0);
    column->addWidget(plainLabel(t("Status", "Состояние").toUpper(), refFont(11, 600, 2.0), captionColour()));
    column->addSpacing(6);
    word = new LuxWord(t("Disconnected", "Отключено"));
    word->setFont(refFont(38, 700, -0.5));
    word->setFixedHeight(46);
    word->setStyleSheet(themed(
        QStringLiteral("color:%1;").arg(v == 5 ? QStringLiteral("#09090B") : QStringLiteral("#FAFAFA")) +
        kClear));
    column->addWidget(word);
    column->addSpacing(10);
    column->addWidget(new LuxHLine(lightTheme ? 90 : 64));
    column->addSpacing(14);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(narrowTiles(v) ? 6 : 10);
    addStatTile(t("Uptime", "Аптайм"), tiles, &uptime);
    addStatTile(t("Down", "Приём"), tiles, &rx);
    addStatTile(t("Up", "Передача"), tiles, &tx);
    column->addLayout(tiles);
    column->addSpacing(12);
    column->addWidget(new LuxHLine(lightTheme ? 60 : 34));
    column->addSpacing(2);
    uptime->setText(QStringLiteral("00:00:00"));
    rx->setText(formatBytesRich(0));
    tx->setText(formatBytesRich(0));
    return panel;
}

QWidget* HomePage::panelSurface()
{
    switch (skinVariant) {
    case 1:
        return new LuxPanel;
    case 3:
        return new LuxRim;
    case 5:
        return new LuxPanelLight;
    case 6:
        return new LuxPanelChampagne;
    case 7:
        return new LuxTopPlate;
    default: {
        auto* plain = new QWidget;
        plain->setStyleSheet(kClear);
        return plain;
    }
    }
}

QWidget* HomePage::tileSurface()
{
    switch (skinVariant) {
    case 1:
        return new LuxWell;
    case 5:
        return new LuxWellLight;
    case 4:
    case 7:
    case 9: {
        auto* plain = new QWidget;
        plain->setStyleSheet(kClear);
        return plain;
    }
    default:
        return new LuxCell;
    }
}

void HomePage::addStatTile(const QString& caption, QHBoxLayout* row, QLabel** valueOut)
{
    if (narrowTiles(skinVariant) && row->count() > 0) row->addWidget(new LuxVLine);
    QWidget* tile = tileSurface();
    auto* column = new QVBoxLayout(tile);
    if (narrowTiles(skinVariant))
        column->setContentsMargins(8, 14, 8, 16);
    else
        column->setContentsMargins(14, 14, 14, 16);
    column->setSpacing(4);
    column->addWidget(plainLabel(caption.toUpper(), refFont(10, 600, 1.5), captionColour()));
    // Qt 6.4 offers no OpenType feature switch, so the digits keep the font's own widths.
    QLabel* value = plainLabel(QStringLiteral("0"), refFont(22, 600, 0),
                               skinVariant == 5 ? QStringLiteral("#09090B") : QStringLiteral("#A1A1AA"));
    value->setTextFormat(Qt::RichText);
    column->addWidget(value);
    row->addWidget(tile, 1);
    *valueOut = value;
}

QString HomePage::captionColour() const
{
    return skinVariant == 5 ? QStringLiteral("#55555A") : QStringLiteral("#A1A1AA");
}

QString HomePage::valueColour(bool connected) const
{
    if (skinVariant == 5) return connected ? QStringLiteral("#09090B") : QStringLiteral("#55555A");
    return connected ? QStringLiteral("#FAFAFA") : QStringLiteral("#A1A1AA");
}

void HomePage::showState(int value)
{
    state = value;
    const bool connected = value == kConnected;
    if (value == kDisconnected) resetTiles();
    orb->setState(value);
    orb->update();
    const QString text = stateWord(value);
    if (word->text() != text) word->setText(text);
    if (connected != tilesConnectedStyle) styleTiles(connected);
}

void HomePage::styleTiles(bool connected)
{
    tilesConnectedStyle = connected;
    const QString sheet = themed(QStringLiteral("color:%1;").arg(valueColour(connected)) + kClear);
    for (QLabel* value : {uptime, rx, tx})
        value->setStyleSheet(sheet);
}

void HomePage::resetTiles()
{
    uptime->setText(QStringLiteral("00:00:00"));
    rx->setText(formatBytesRich(0));
    tx->setText(formatBytesRich(0));
}

void HomePage::setUptime(const QString& text)
{
    if (uptime->text() != text) uptime->setText(text);
}

void HomePage::setTraffic(double received, double sent)
{
    rx->setText(formatBytesRich(received));
    tx->setText(formatBytesRich(sent));
}

void HomePage::setTelemetry(const QString& text)
{
    telemetry->setText(text);
}

void HomePage::placeSplitPill(QWidget* widget)
{
    if (pill) pill->deleteLater();
    pill = widget;
    if (widget) splitRow->addWidget(widget);
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    serverDrawer->layoutDrawer();
}

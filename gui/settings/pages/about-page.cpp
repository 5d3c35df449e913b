/*
 * Builds the about page once, in the constructor: mark, heading and appeal on top, then the
 * sections with the website row, the version row and the links. The finished body goes through
 * buildSubPage, which sets it under the page title. Clicks leave by three ways: the update link
 * emits a signal for the owner, the version button writes to the clipboard, and the website row
 * and privacy link only show a toast through the ports.
 */
#include "gui/settings/pages/about-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/about-texts.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/scroll-areas.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

using namespace PageParts;

namespace {

const char kPlain[] = "background:transparent;border:none;";

// `inner` in a holder whose margins are h left and right, v on top.
QWidget* wrapped(QWidget* inner, int h, int v)
{
    auto* holder = new QWidget;
    // The bottom margin is 0, so the space between two blocks is the top margin of the lower one
    // alone: 12 above the heading, 8 above the appeal.
    vbox(holder, h, v, h, 0)->addWidget(inner);
    return holder;
}

QLabel* centred(QLabel* label)
{
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// The parameter hides the member of the same name, so ports in this body means the argument; the
// other methods use the member, which buildSections already needs while the constructor is
// running.
AboutPage::AboutPage(const PreferencePorts& ports, QWidget* parent) : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    QVBoxLayout* box = vbox(body, 0, 0, 0, 0);
    auto* mark = new QLabel;
    mark->setPixmap(brandPixmap(140));
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(QStringLiteral("background:transparent;"));
    box->addWidget(wrapped(mark, 0, 24));
    QLabel* heading = centred(wrappedLabel(AboutTexts::heading(), 30, 700, "#FAFAFA"));
    // Overrides the wrapping for the heading alone, which has to stay on one line; the appeal
    // below it keeps its wrapping.
    heading->setWordWrap(false);
    box->addWidget(wrapped(heading, 16, 12));
    box->addWidget(wrapped(centred(wrappedLabel(AboutTexts::appeal(), 16, 400, "#E4E4E7")), 16, 8));
    box->addWidget(buildSections());
    body->setProperty(kCentredContent, true); // on the title's axis, also when it scrolls
    fill(this,
         buildSubPage(ports.host, AboutTexts::title(), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    // Repeated after buildSubPage so that margins set on the body's layout in between do not last.
    // The blocks bring their own side margins, and a second set would push them inwards.
    box->setContentsMargins(0, 0, 0, 0);
}

QWidget* AboutPage::buildSections()
{
    auto* block = new QWidget;
    QVBoxLayout* box = vbox(block, 16, 32, 16, 24);
    // Separates the groups by 24, while the nested layouts set their own smaller gaps: 12 within
    // the contacts and 0 between the links, whose fixed height of 48 already spaces them.
    box->setSpacing(24);
    auto* contacts = new QVBoxLayout;
    contacts->setSpacing(12);
    contacts->addWidget(wrappedLabel(AboutTexts::contacts(), 16, 400, "#A1A1AA"));
    contacts->addWidget(buildWebsiteRow());
    box->addLayout(contacts);
    box->addWidget(buildVersionRow());
    auto* links = new QVBoxLayout;
    links->setSpacing(0);
    updates = linkButton(AboutTexts::checkForUpdates());
    // Passed on as the page's own signal, since the check itself is run by the main window.
    connect(updates, &QPushButton::clicked, this, &AboutPage::updateCheckRequested);
    privacy = linkButton(AboutTexts::privacyPolicy());
    connect(privacy, &QPushButton::clicked, this,
            [this] { this->ports.showToast(AboutTexts::websiteSoon(), AboutTexts::kToastMs); });
    links->addWidget(updates);
    links->addWidget(privacy);
    box->addLayout(links);
    // The icon set's licence asks for its notice wherever the icons ship.
    licence = centred(wrappedLabel(AboutTexts::iconLicenceLine(), 12, 400, "#A1A1AA"));
    box->addWidget(licence);
    return block;
}

QFrame* AboutPage::buildWebsiteRow()
{
    website = new QFrame;
    // QLabel derives from QFrame, so this rule also matches the labels inside the row; they set
    // their own style sheets for the colours.
    website->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;}"));
    website->setMinimumHeight(56);
    auto* box = new QHBoxLayout(website);
    box->setContentsMargins(0, 4, 0, 4);
    box->setSpacing(8);
    auto* globe = new QLabel;
    globe->setFixedSize(24, 24);
    // Fits the pixmap to the 24 by 24 label, whatever pixel size it comes in.
    globe->setScaledContents(true);
    globe->setPixmap(makeIcon(IconGlobe, tc(QColor(228, 228, 231)), 24));
    globe->setStyleSheet(QString::fromLatin1(kPlain));
    box->addWidget(globe);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new QLabel(AboutTexts::website());
    title->setFont(refFont(15, 600, 0));
    title->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;color:#E4E4E7;")));
    column->addWidget(title);
    auto* subtitle = new QLabel(AboutTexts::visitWebsite());
    subtitle->setFont(refFont(13, 500, 0));
    subtitle->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    column->addWidget(subtitle);
    // The stretch gives the text column all the width the icon leaves.
    box->addLayout(column, 1);
    website->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal, so the row depends on the host: its window filters the
    // frame's events and addRowAction registers what to do. Each is tested first, so without a
    // host the row is still drawn but has no action.
    if (ports.host.window) website->installEventFilter(ports.host.window);
    if (ports.host.addRowAction)
        ports.host.addRowAction(
            website, [this] { this->ports.showToast(AboutTexts::websiteSoon(), AboutTexts::kToastMs); });
    return website;
}

QWidget* AboutPage::buildVersionRow()
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    // This stretch and the one at the end share the free width equally, which keeps the label and
    // button centred as a pair.
    box->addStretch(1);
    auto* version = new QLabel(AboutTexts::versionText());
    version->setFont(refFont(12, 400, 0));
    version->setStyleSheet(themed(QStringLiteral("color:#E4E4E7;background:transparent;border:none;")));
    box->addWidget(version);
    copy = new QToolButton;
    copy->setFixedSize(36, 36);
    // Requested at 52 but shown at 20, because QIcon scales a pixmap down and not up; the spare
    // pixels keep the icon sharp on displays with a high scale factor.
    copy->setIcon(QIcon(makeIcon(IconCopy, tc(QColor(228, 228, 231)), 52)));
    copy->setIconSize(QSize(20, 20));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:12px;}"
                              "QToolButton:hover{background-color:rgba(250,250,250,20);}")));
    connect(copy, &QToolButton::clicked, this, &AboutPage::onVersionCopyClicked);
    box->addWidget(copy);
    box->addStretch(1);
    return row;
}

void AboutPage::onVersionCopyClicked()
{
    // Takes the text from the same source as the label, so what is copied is what the row shows.
    QGuiApplication::clipboard()->setText(AboutTexts::versionText());
    ports.showToast(AboutTexts::copied(), AboutTexts::kToastMs, false, true);
}

// Returns the button without a parent; the layout it is added to hands it to the widget, which
// then deletes it.
QPushButton* AboutPage::linkButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFont(refFont(16, 400, 0));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    button->setStyleSheet(
        themed(QStringLiteral("QPushButton{background:transparent;border:none;color:#FDBA74;}"
                              "QPushButton:hover{background-color:rgba(253,186,116,40);border-"
                              "radius:8px;}")));
    return button;
}

// Painted, so the interface carries no image file of its own.
QPixmap AboutPage::brandPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, and the corners outside the rounded tile are never
    // painted, so they would show it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fillGradient(0, 0, 0, size);
    fillGradient.setColorAt(0, tc(QColor(253, 186, 116)));
    fillGradient.setColorAt(1, tc(QColor(217, 119, 6)));
    QPainterPath tile;
    // The radius grows with the size: 140 gives 33.6, so the shape looks the same at any size.
    tile.addRoundedRect(QRectF(0, 0, size, size), size * 0.24, size * 0.24);
    painter.fillPath(tile, fillGradient);
    // Multiplies first because 3 / 5 alone is 0 in integers. For 140 the glyph is 84, and the
    // offset (140 - 84) / 2 = 28 centres it.
    const int glyph = size * 3 / 5;
    painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2, makeIcon(IconShield, QColor(9, 9, 11), glyph));
    return pixmap;
}

#include "gui/shell/pages/log-viewer-page.h"

#include "gui/base/theme-engine.h"
#include "gui/shell/log-viewer-model.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCardPadding = 32; // the card's margins, top and bottom
constexpr int kSecondLayoutMs = 150;

QToolButton* headerButton(int icon)
{
    auto* button = new QToolButton;
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:16px;}"
                              "QToolButton:hover{background-color:rgba(250,250,250,20);}")));
    button->setIcon(QIcon(makeIcon(icon, tc(QColor(228, 228, 231)), 52)));
    return button;
}

QFont viewerFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter); // where Courier New is missing, another monospace face
    font.setPixelSize(12);
    return font;
}

} // namespace

LogViewerPage::LogViewerPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    logViewerCard = new QFrame;
    logViewerCard->setStyleSheet(
        themed(QStringLiteral("QFrame{background:transparent;border:none;border-radius:16px;}")));
    auto* cardBox = new QVBoxLayout(logViewerCard);
    cardBox->setContentsMargins(16, 16, 16, 16);
    logViewerText = new QPlainTextEdit;
    logViewerText->setReadOnly(true);
    logViewerText->setFont(viewerFont());
    logViewerText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    logViewerText->setStyleSheet(
        themed(QStringLiteral("QPlainTextEdit{background:transparent;border:none;color:#E4E4E7;selection-"
                              "background-color:#3F3F46;}")));
    logViewerText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    logViewerText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardBox->addWidget(logViewerText);
    box->addWidget(logViewerCard);
    logViewerEmpty = buildPlaceholder();
    box->addWidget(logViewerEmpty, 1);
    box->addStretch(1);
    QLabel* title = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSubPage(host, QString(), body, nullptr, 10, 6, 4, &title, buildHeaderButtons(),
                                   &logViewerScroll));
    logViewerTitle = dynamic_cast<ElideLabel*>(title);
    // The scaffold resets the body's margins.
    box->setContentsMargins(16, 6, 16, 6);
    showEmpty(true);
}

QWidget* LogViewerPage::buildHeaderButtons()
{
    auto* buttons = new QWidget;
    auto* box = new QHBoxLayout(buttons);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    logSaveButton = headerButton(IconSave);
    logMenuButton = headerButton(IconMore);
    connect(logSaveButton, &QToolButton::clicked, this, &LogViewerPage::saveRequested);
    connect(logMenuButton, &QToolButton::clicked, this, &LogViewerPage::menuRequested);
    box->addWidget(logSaveButton);
    box->addWidget(logMenuButton);
    return buttons;
}

QWidget* LogViewerPage::buildPlaceholder()
{
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 200, 0, 0);
    auto* label = new QLabel(LogViewerModel::placeholderText());
    label->setFont(refFont(18, 400, 0));
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(themed(QStringLiteral("color:#FAFAFA;background:transparent;border:none;")));
    box->addWidget(label);
    return holder;
}

void LogViewerPage::setTitle(const QString& title)
{
    if (logViewerTitle) logViewerTitle->setText(title);
}

void LogViewerPage::showText(const QString& text)
{
    // The file's last line feed would show as an empty line above the tail's first.
    QString shown = text;
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    logViewerText->setPlainText(shown);
    showEmpty(text.isEmpty());
    QTimer::singleShot(0, this, [this] {
        layoutLogView();
        scrollPageToEnd();
        // Newest lines first in sight, as the tail keeps them.
        logViewerText->verticalScrollBar()->setValue(logViewerText->verticalScrollBar()->maximum());
    });
    QTimer::singleShot(kSecondLayoutMs, this, &LogViewerPage::layoutLogView);
}

void LogViewerPage::appendLines(const QString& lines)
{
    QScrollBar* own = logViewerText->verticalScrollBar();
    const bool atEnd = own->value() >= own->maximum() - 4;
    logViewerText->appendPlainText(lines);
    // Lines that arrive after "No logs yet" are the log now.
    if (logViewerEmpty->isVisibleTo(this)) showEmpty(false);
    own->setValue(own->maximum());
    QTimer::singleShot(0, this, [this, atEnd] {
        layoutLogView();
        if (atEnd) scrollPageToEnd();
    });
}

void LogViewerPage::showEmpty(bool empty)
{
    logViewerCard->setVisible(!empty);
    logViewerText->setVisible(!empty);
    logViewerEmpty->setVisible(empty);
    logSaveButton->setEnabled(!empty);
    if (empty) {
        auto* faded = new QGraphicsOpacityEffect(logSaveButton);
        faded->setOpacity(0.4);
        logSaveButton->setGraphicsEffect(faded);
    } else {
        logSaveButton->setGraphicsEffect(nullptr);
    }
}

void LogViewerPage::scrollPageToEnd()
{
    if (logViewerScroll)
        logViewerScroll->verticalScrollBar()->setValue(logViewerScroll->verticalScrollBar()->maximum());
}

// The lines the text takes at its width, wrapped ones counted as they show.
// Laid out here only while the blocks alone would still fit the page, so a
// long log costs nothing.
int LogViewerPage::shownLines(int fitLines) const
{
    QTextDocument* document = logViewerText->document();
    const int blocks = std::max(1, document->blockCount());
    if (blocks >= fitLines) return blocks;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (layout) layout->ensureBlockLayout(block);
        lines += std::max(1, block.layout()->lineCount());
    }
    return std::max(blocks, lines);
}

// The card grows with its text up to the page; longer logs scroll inside the
// text view, which then shows its own bar. The text's padding (the
// application's style sheet gives it one) and the document's margin come on
// top of its lines, or the last line would hide under that bar; the view
// counts a line as shown only with a pixel to spare below it.
void LogViewerPage::layoutLogView()
{
    if (!logViewerScroll) return;
    QTextDocument* document = logViewerText->document();
    const int documentHeight = int(document->documentLayout()->documentSize().height());
    // A laid-out line takes the font's line spacing, which may exceed its height.
    const QFontMetrics metrics = logViewerText->fontMetrics();
    const int lineHeight = std::max({1, metrics.height(), metrics.lineSpacing()});
    const QMargins padding = logViewerText->contentsMargins();
    const int chrome =
        padding.top() + padding.bottom() + int(2 * document->documentMargin()) + 2 + kCardPadding;
    const int limit = std::max(1, logViewerScroll->viewport()->height());
    const int lines = shownLines((limit - chrome) / lineHeight + 1);
    const int height = std::min(std::max(documentHeight, lineHeight * lines) + chrome, limit);
    logViewerCard->setFixedHeight(height);
    logViewerText->setFixedHeight(std::max(1, height - kCardPadding));
}

// The UI toolkit's part of the main window: every member is a forward to the
// toolkit's builders, which reach the window only through the ToolkitHost
// made here. Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"

#include "gui/shell/pages/window-helpers.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/toasts.h"

#include <QFrame>
#include <QLineEdit>

ToolkitHost MainWindow::makeToolkitHost()
{
    ToolkitHost host;
    host.window = this;
    host.addRowAction = [this](QFrame* row, std::function<void()> action) {
        registerHoverRow(row, std::move(action));
    };
    host.addRowRelayout = [this](QFrame* row, std::function<void()> relayout) {
        registerResizeHook(row, [relayout](QFrame*) { relayout(); });
    };
    host.addFocusFrame = [this](QLineEdit* edit, QFrame* frame) { registerFocusFrame(edit, frame); };
    host.enableSmoothScroll = [this](QScrollArea* area) { enableSmoothScroll(area); };
    host.goBack = [this] { goBackSlot(); };
    host.detachFilter = [this](QObject* root) { detachEventFilter(this, root); };
    // The home page's circle is a direct child of the window, in no layout.
    host.connectCircle = [this] { return findChild<CircleButton*>(QString(), Qt::FindDirectChildrenOnly); };
    return host;
}

// ---- toasts ----------------------------------------------------------------------

void MainWindow::showToast(const QString& text, int durationMs, bool error, bool accent)
{
    ::showToast(toolkit, text, durationMs, error, accent);
}

QFrame* MainWindow::makeToast(const QString& text, bool error, bool accent)
{
    return ::makeToast(this, text, error, accent);
}

void MainWindow::finalizeToast(QFrame* card)
{
    ::finalizeToast(card);
}

void MainWindow::showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                              std::function<void()> onNo)
{
    ::showQuestion(toolkit, text, timeoutMs, std::move(onYes), std::move(onNo));
}

// ---- bottom sheets -----------------------------------------------------------------

QVBoxLayout* MainWindow::openSheetOverlay()
{
    return sheets->openSheetOverlay();
}

void MainWindow::fitAndShowSheet(int height, bool followDim)
{
    sheets->fitAndShowSheet(height, followDim);
}

void MainWindow::closeSheet()
{
    sheets->closeSheet();
}

void MainWindow::closeProtoSheet()
{
    sheets->closeProtoSheet();
}

void MainWindow::layoutProtoSheet()
{
    sheets->layoutProtoSheet();
}

void MainWindow::layoutSheetOverlay()
{
    sheets->layoutSheetOverlay();
}

void MainWindow::addSheetHeader(QVBoxLayout* layout, QWidget* leading, int spacing)
{
    ::addSheetHeader(layout, leading, spacing);
}

void MainWindow::openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                                   const QString& cancelLabel, std::function<void()> onOk, bool destructive,
                                   bool singleButton)
{
    ::openQuestionSheet(*sheets, title, text, okLabel, cancelLabel, std::move(onOk), destructive,
                        singleButton);
}

void MainWindow::openRadioSheet(const QString& title, const QList<QString>& options, int current,
                                double heightFraction, std::function<void(int)> onPick)
{
    ::openRadioSheet(*sheets, title, options, current, heightFraction, std::move(onPick));
}

void MainWindow::openAnchorMenu(QWidget* anchor, int width, int height, const QList<AnchorMenuItem>& items)
{
    ::openAnchorMenu(*sheets, anchor, width, height, items);
}

void MainWindow::showInfoSheet()
{
    ::showInfoSheet(*sheets, [this] { onBuildTagClicked(); });
}

// ---- rows, cards and fields ----------------------------------------------------------

QFrame* MainWindow::makeRow(const QPixmap& icon, const QString& title, const QString& subtitle,
                            QWidget* trailing, std::function<void()> onClick, const QColor& titleColour,
                            QLabel** subtitleOut)
{
    return ::makeRow(toolkit, icon, title, subtitle, trailing, std::move(onClick), titleColour, subtitleOut);
}

QFrame* MainWindow::clickRow(const QString& title, const QString& subtitle, QWidget* trailing,
                             std::function<void()> onClick, const QColor& titleColour)
{
    return ::clickRow(toolkit, title, subtitle, trailing, std::move(onClick), titleColour);
}

QFrame* MainWindow::makeDropdownRow(const QString& caption, ElideLabel** valueOut,
                                    std::function<void()> onClick)
{
    return ::makeDropdownRow(toolkit, caption, valueOut, std::move(onClick));
}

QFrame* MainWindow::makeFieldRow(const QString& caption, QLineEdit** editOut, int maxLength)
{
    return ::makeFieldRow(toolkit, caption, editOut, maxLength);
}

QFrame* MainWindow::makeInfoCard(const QString& text)
{
    return ::makeInfoCard(text);
}

QFrame* MainWindow::wrapBadgeCard(QWidget* content, const QString& badge, int minHeight)
{
    return ::wrapBadgeCard(content, badge, minHeight);
}

QLabel* MainWindow::valueCaption(const QString& text)
{
    return ::valueCaption(text);
}

void MainWindow::installRowFilter(QBoxLayout* layout)
{
    ::installRowFilter(this, layout);
}

// ---- page scaffolds and scroll areas -------------------------------------------------

QWidget* MainWindow::buildSubPage(const QString& title, QWidget* body, QWidget* footer, int bottomMargin,
                                  int panelTop, int extraTop, QLabel** titleOut, QWidget* headerRight,
                                  QScrollArea** scrollOut)
{
    return ::buildSubPage(toolkit, title, body, footer, bottomMargin, panelTop, extraTop, titleOut,
                          headerRight, scrollOut);
}

QWidget* MainWindow::pageHeader(const QString& title, int back)
{
    return ::pageHeader(toolkit, title, back);
}

void MainWindow::goBackSlot()
{
    goBack();
}

void MainWindow::ensureTrailingStretch(QWidget* page)
{
    ::ensureTrailingStretch(page);
}

void MainWindow::wearFadeScrollBar(QScrollArea* area)
{
    ::wearFadeScrollBar(toolkit, area);
}

void MainWindow::polishScrollArea(QScrollArea* area)
{
    ::polishScrollArea(area);
}

// ---- the toolkit's first part ----------------------------------------------------------

QPixmap MainWindow::radioIcon(bool selected)
{
    return ::radioIcon(selected);
}

QPixmap MainWindow::protoRadioPixmap(int state)
{
    return ::protoRadioPixmap(state);
}

QFrame* MainWindow::makeSegmented(const QStringList& labels, SegCell** firstOut, SegCell** secondOut,
                                  std::function<void(int)> onSelect)
{
    return ::makeSegmented(labels, firstOut, secondOut, std::move(onSelect));
}

void MainWindow::styleSegment(QWidget* cell, bool selected)
{
    ::styleSegment(cell, selected);
}

// The window's page stack and navigation: the page table gathered from the
// sections, page changes with their hooks and cross-fade, the back stack and
// the bar's highlight. The page table itself: main-window-events.cpp.
#include "gui/app/mainwindow.h"

#include "gui/base/process-state.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/pages/window-helpers.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/page-fade.h"

#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

// ---- navigation --------------------------------------------------------------

const PageEntry* MainWindow::pageEntry(int index) const
{
    // Null for an index outside the table, which callers test for. The pointer leads into the list
    // itself and holds only while the list is unchanged.
    return index >= 0 && index < registeredPages.size() ? &registeredPages[index] : nullptr;
}

int MainWindow::navigationTarget(int index) const
{
    const PageEntry* entry = pageEntry(index);
    // A redirect is followed once: the redirect of the page it leads to is not looked at.
    if (OrvoUi::simpleModeOn() && entry && entry->simpleModeRedirect)
        return OrvoUi::pageIndex(*entry->simpleModeRedirect);
    return index;
}

bool MainWindow::pageBuilt(int index) const
{
    // The range check also covers -1, the current index of an empty stack.
    return index >= 0 && index < builtPages.size() && builtPages[index];
}

// The page takes its placeholder's index; the scroll bars and filters the
// window gives its pages are put on as it joins.
QWidget* MainWindow::ensurePage(int index)
{
    if (!pages || index < 0 || index >= pages->count() || index >= builtPages.size()) return nullptr;
    QWidget* placeholder = pages->widget(index);
    if (builtPages[index]) return placeholder;
    // Set before build() runs, so a builder that comes back here for the same page gets the
    // placeholder instead of building twice. A builder that returns null is not tried again
    // either.
    builtPages[index] = true;
    const PageEntry* entry = pageEntry(index);
    if (!entry || !entry->build) return placeholder;
    bootLog(QStringLiteral("pages: building %1").arg(QString::fromLatin1(OrvoUi::kPages[index].name)));
    QWidget* page = entry->build();
    if (!page) return placeholder;
    // Inserting at 4 moves the placeholder to 5, and removing it brings the later pages back to
    // their own indexes. The stack's current page follows the placeholder in this exchange, so the
    // selection is put back by hand.
    const bool wasCurrent = pages->currentIndex() == index;
    pages->insertWidget(index, page);
    pages->removeWidget(placeholder);
    if (wasCurrent) pages->setCurrentIndex(index);
    placeholder->deleteLater();
    wearScrollAreas(page);
    return page;
}

void MainWindow::showPage(int index, bool push)
{
    if (!pages || !pageEntry(index)) return;
    const int target = navigationTarget(index);
    ensurePage(target);
    const int current = pages->currentIndex();
    // Showing the current page again adds nothing to the history, so going back does not stop
    // twice at one page.
    if (push && target != current) pageHistory.push(current);
    if (bottomNav) bottomNav->setVisible(isBarPage(target));
    if (target != current && pageBuilt(current)) runPageHook(current, false);
    // Runs before the switch, so the page is brought up to date before it is seen, and also when
    // the target is already the current page.
    runPageHook(target, true);
    ensurePageFade();
    switchPage(target, current);
    highlightNavButtons(target);
    if (qEnvironmentVariableIsSet("ORVO_CLIP_AUDIT"))
        QTimer::singleShot(500, this, [this, target] { shellSection->auditClips(target); });
}

void MainWindow::goBack()
{
    // Without a push, or the page being left would go back onto the history. showPage() ignores an
    // index that has no page.
    showPage(pageHistory.pop(), false);
}

void MainWindow::runPageHook(int index, bool shown)
{
    const PageEntry* entry = pageEntry(index);
    if (!entry) return;
    if (const auto& hook = shown ? entry->shown : entry->hidden) hook();
}

void MainWindow::ensurePageFade()
{
    if (pageFade) return;
    pageFade = new PageFade(pages);
    pageFade->setGeometry(pages->rect());
    pageFade->raise();
    pages->installEventFilter(this);
    pageFadeAnimation = new QPropertyAnimation(pageFade, "alpha", this);
}

// No fade from a page never built: the start page's first showing.
void MainWindow::switchPage(int target, int current)
{
    if (target == current || !pageBuilt(current)) {
        pages->setCurrentIndex(target);
        return;
    }
    // One snapshot of the page left fades out over the new one.
    if (QWidget* old = pages->widget(current))
        pageFade->snapshot = old->isVisible() ? old->grab() : QPixmap();
    pages->setCurrentIndex(target);
    pageFade->raise();
    // A second page change within the 200 ms starts the fade afresh from full strength.
    pageFadeAnimation->stop();
    pageFadeAnimation->setDuration(200);
    pageFadeAnimation->setStartValue(1.0);
    pageFadeAnimation->setEndValue(0.0);
    pageFadeAnimation->start();
}

void MainWindow::settleNavigation()
{
    // Stopping leaves the fade at the alpha it had reached, so it is cleared separately. Slides
    // are moved to their end time, which puts the indicator in place. A slide starts from a zero
    // timer, so events have to run between showPage() and this call for it to be found.
    if (pageFadeAnimation) pageFadeAnimation->stop();
    if (pageFade) pageFade->setAlpha(0);
    if (!navIndicator) return;
    for (QPropertyAnimation* slide : navIndicator->findChildren<QPropertyAnimation*>())
        slide->setCurrentTime(slide->duration());
}

void MainWindow::highlightNavButtons(int target)
{
    const int selected = navButtonForPage(target);
    for (int i = 0; i < kNavButtonCount; ++i) {
        QToolButton* button = navButtons[i];
        if (!button) continue;
        // The bar's icons (catalogue numbers kNavButtonIcons) are drawn in
        // accentLight when selected, else in tc(180, 180, 182), by the bar.
        button->setProperty("orvoActive", i == selected);
        repolish(button);
    }
    // For a page without a button, `selected` is negative: no button is marked active, yet the
    // indicator moves to the first one.
    const int indicator = selected < 0 ? 0 : selected;
    // Left to the next turn of the event loop, because a bar made visible just now may not have
    // laid out its buttons, and the slide reads their position and width.
    QTimer::singleShot(0, this, [this, indicator] { slideNavIndicator(indicator); });
}

void MainWindow::slideNavIndicator(int i)
{
    QToolButton* button = i >= 0 && i < kNavButtonCount ? navButtons[i].data() : nullptr;
    if (!navIndicator || !button || button->width() < 1) return;
    navIndicator->setFixedWidth(button->width());
    const QPoint end(button->x(), 0);
    if (navIndicator->x() == end.x()) {
        navIndicator->move(end);
        return;
    }
    // Being a child of the indicator is what lets settleNavigation() find the slide; it deletes
    // itself when it stops.
    auto* slide = new QPropertyAnimation(navIndicator, "pos", navIndicator);
    slide->setDuration(220);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(navIndicator->pos());
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

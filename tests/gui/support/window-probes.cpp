/*
 * Input goes through WindowFixture::send as press and release pairs, while texts and cards are
 * found by walking the widget tree at the moment of the call. Nothing is cached, so a caller asks
 * again after each change.
 */
#include "tests/gui/support/window-probes.h"

#include "gui/widgets/elide-label.h"
#include "tests/gui/app/window-fixture.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace WindowProbes {

void click(QWidget* widget)
{
    clickAt(widget, widget->rect().center());
}

void clickAt(QWidget* widget, const QPoint& at)
{
    WindowFixture::send(widget, QEvent::MouseButtonPress, at, widget->mapToGlobal(at));
    WindowFixture::send(widget, QEvent::MouseButtonRelease, at, widget->mapToGlobal(at));
}

void finishAnimations(QObject* root)
{
    // totalDuration() counts the loops too, so a looping animation with an end also lands on its
    // last frame.
    for (QPropertyAnimation* animation : root->findChildren<QPropertyAnimation*>())
        animation->setCurrentTime(animation->totalDuration());
}

QList<QFrame*> toastCards(QWidget* window)
{
    QList<QFrame*> cards;
    for (QFrame* frame : window->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The graphics effect alone tells a card from the window's other direct frames.
        if (frame->graphicsEffect()) cards << frame;
    }
    return cards;
}

QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (QFrame* card : toastCards(window)) {
        if (auto* label = card->findChild<QLabel*>(QStringLiteral("toastText"))) texts << label->text();
    }
    return texts;
}

QStringList toastLabelTexts(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("toastText")))
        texts << label->text();
    return texts;
}

void clearToasts(QWidget* window)
{
    // Deleted at once, not with deleteLater(), so the next probe no longer finds them. The loop
    // runs over a copied list.
    for (QFrame* card : toastCards(window))
        delete card;
}

QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    if (!root) return texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Visibility is judged relative to root, so this also works while root itself is not
        // shown.
        if (!label->isVisibleTo(root)) continue; // rows on their way out
        // An elided label counts even when its text is empty; a plain one does not.
        if (auto* elide = dynamic_cast<ElideLabel*>(label))
            texts << elide->fullText();
        else if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QPushButton* buttonIn(QWidget* root, const QString& text)
{
    if (!root) return nullptr;
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

} // namespace WindowProbes

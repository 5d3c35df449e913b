#include "gui/widgets/toasts.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toolkit-host.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <memory>

namespace {

constexpr int kFadeMs = 150;

QString cardStyle(bool accent)
{
    if (accent)
        return themed(
            QStringLiteral("QFrame{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 "
                           "@accentLight@,stop:1 @accentDefault@);border:none;border-radius:12px;}"));
    return QStringLiteral("QFrame{background-color:%1;border:1px solid %2;border-radius:12px;}")
        .arg(paletteColor(kBgPanel).name(), paletteColor(24).name());
}

QLabel* statusDot(bool error)
{
    auto* dot = new QLabel;
    dot->setFixedSize(8, 8);
    const QString colour = error ? QStringLiteral("#E75C5C") : paletteColor(kAccentLight).name();
    dot->setStyleSheet(QStringLiteral("background-color:%1;border:none;border-radius:4px;").arg(colour));
    return dot;
}

// A wrapped label's own guess of its width wraps short texts early: it gets
// the width of its longest line, up to what the card leaves beside the dot.
void fitTextWidth(QLabel* label, int cardWidth)
{
    const bool dot = label->parentWidget()->findChildren<QLabel*>().size() > 1;
    const int room = cardWidth - 32 - (dot ? 8 + 10 : 0);
    int longest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        longest = qMax(longest, label->fontMetrics().horizontalAdvance(line) + 2);
    label->setMinimumWidth(qMin(longest, room));
}

QPropertyAnimation* fadeOpacity(QFrame* card, double from, double to)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    auto* animation = new QPropertyAnimation(effect, "opacity", card);
    animation->setDuration(kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

void fadeOutAndDelete(const ToolkitHost& host, QFrame* card)
{
    if (host.detachFilter) host.detachFilter(card);
    // A fade-in still running would fight the fade-out over the opacity.
    for (QPropertyAnimation* running : card->findChildren<QPropertyAnimation*>())
        running->stop();
    QPropertyAnimation* fade = fadeOpacity(card, 1.0, 0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, card, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// What the Yes and No rows and the time-out share: the card and whether it
// was answered (a second answer before the card is gone counts for nothing).
struct Question
{
    QPointer<QFrame> card;
    std::function<void()> onYes;
    std::function<void()> onNo;
    bool answered = false;

    void answer(bool yes)
    {
        if (answered) return;
        answered = true;
        if (const auto& callback = yes ? onYes : onNo) callback();
        if (card) card->deleteLater();
    }
};

} // namespace

QFrame* makeToast(QWidget* window, const QString& text, bool error, bool accent)
{
    auto* card = new QFrame(window);
    card->hide();
    card->setStyleSheet(cardStyle(accent));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(8);
    auto* row = new QWidget;
    row->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addStretch();
    if (!accent) line->addWidget(statusDot(error));
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("toastText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    const QString colour = accent ? QStringLiteral("#0A0A0B") : paletteColor(kTextPrimary).name();
    label->setStyleSheet(
        QStringLiteral("font-size:14px;font-weight:600;color:%1;background:transparent;border:none;")
            .arg(colour));
    line->addWidget(label);
    line->addStretch();
    box->addWidget(row);
    return card;
}

void finalizeToast(QFrame* card)
{
    QWidget* window = card->parentWidget();
    if (!window) return;
    const int width = qMin(window->width() - 32, 520);
    card->ensurePolished();
    for (QWidget* child : card->findChildren<QWidget*>())
        child->ensurePolished();
    if (auto* label = card->findChild<QLabel*>(QStringLiteral("toastText"))) fitTextWidth(label, width);
    // The text's height at the card's width: the size hint guesses a width of
    // its own and cuts long texts off.
    int height = card->hasHeightForWidth() ? card->heightForWidth(width) : -1;
    if (height <= 0) height = card->sizeHint().height();
    card->setFixedSize(width, height);
    card->move((window->width() - width) / 2, (window->height() - height) / 2);
    auto* effect = new QGraphicsOpacityEffect(card);
    effect->setOpacity(0);
    card->setGraphicsEffect(effect);
    fadeOpacity(card, 0.0, 1.0)->start(QAbstractAnimation::DeleteWhenStopped);
    card->show();
    card->raise();
}

void showToast(const ToolkitHost& host, const QString& text, int durationMs, bool error, bool accent)
{
    QFrame* card = makeToast(host.window, text, error, accent);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    finalizeToast(card);
    QTimer::singleShot(durationMs, card, [host, card] { fadeOutAndDelete(host, card); });
}

void showQuestion(const ToolkitHost& host, const QString& text, int timeoutMs, std::function<void()> onYes,
                  std::function<void()> onNo)
{
    QFrame* card = makeToast(host.window, text, false, false);
    auto question = std::make_shared<Question>(Question{card, std::move(onYes), std::move(onNo)});
    auto* box = static_cast<QVBoxLayout*>(card->layout());
    const QColor colour = tc(QColor(228, 228, 231));
    box->addWidget(makeRow(
        host, QPixmap(), t("Yes", "Да"), QString(), chevronSlot(), [question] { question->answer(true); },
        colour));
    box->addWidget(makeRow(
        host, QPixmap(), t("No", "Нет"), QString(), chevronSlot(), [question] { question->answer(false); },
        colour));
    finalizeToast(card);
    QTimer::singleShot(timeoutMs, card, [question] { question->answer(false); });
}

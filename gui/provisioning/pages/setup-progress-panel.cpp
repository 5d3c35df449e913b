#include "gui/provisioning/pages/setup-progress-panel.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/provisioning/setup-progress.h"
#include "gui/widgets/paint-helpers.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

QLabel* label(const QString& text, int px, int weight, const QString& style)
{
    auto* l = new QLabel(text);
    l->setFont(refFont(px, weight, 0));
    l->setStyleSheet(style);
    return l;
}

QString colourStyle(const char* colour)
{
    return themed(QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour)));
}

// A palette colour is final: it does not go through the theme's remap again.
QString tokenStyle(const char* colour)
{
    return QStringLiteral("color:%1;background:transparent;border:none;").arg(QLatin1String(colour));
}

// A step's text colour: 0 done, 1 current, 2 to come. The light theme's remap
// knows neither of the first two greys, so it takes its own text tokens.
QString stepTextColour(int kind)
{
    static const char* const dark[] = {"#C9C9CD", "#F4F4F5", "#A1A1AA"};
    if (!lightTheme) return tc(QColor(QLatin1String(dark[kind]))).name();
    const char* const light[] = {activePalette->textSecondary, activePalette->textPrimary,
                                 activePalette->textTertiary};
    return QLatin1String(light[kind]);
}

} // namespace

SetupProgressPanel::SetupProgressPanel(QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QStringLiteral("SetupProgressPanel{background:transparent;border:none;}"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 12, 0, 0);
    box->setSpacing(8);
    action = label(QString(), 18, 600, colourStyle("#E4E4E7"));
    action->setAlignment(Qt::AlignCenter);
    box->addWidget(action);
    protocol = label(QStringLiteral("OWG"), 13, 500, colourStyle("#A1A1AA"));
    protocol->setAlignment(Qt::AlignCenter); // under the centred heading
    box->addWidget(protocol);
    box->addSpacing(8);
    box->addWidget(buildBar());
    auto* note = label(t("Usually it takes no more than 5 minutes", "Обычно это занимает не более 5 минут"),
                       13, 500, colourStyle("#A1A1AA"));
    note->setWordWrap(true);
    box->addWidget(note);
    box->addWidget(buildStepFrame());
    timer = new QTimer(this);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, qOverload<>(&SetupProgressPanel::tick));
    hide();
}

QWidget* SetupProgressPanel::buildBar()
{
    auto* row = new QWidget;
    row->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    track = new QWidget;
    track->setObjectName(QStringLiteral("installTrack"));
    track->setFixedHeight(4);
    track->setAttribute(Qt::WA_StyledBackground);
    track->setStyleSheet(
        themed(QStringLiteral("#installTrack{background-color:@bgPanelAlt@;border-radius:2px;}")));
    fill = new QWidget(track);
    fill->setObjectName(QStringLiteral("installFill"));
    fill->setAttribute(Qt::WA_StyledBackground);
    fill->setStyleSheet(themed(QStringLiteral("#installFill{background-color:#FDBA74;border-radius:2px;}")));
    fill->setGeometry(0, 0, 0, 4);
    box->addWidget(track, 1, Qt::AlignVCenter);
    elapsed = label(QStringLiteral("0:00"), 13, 500, tokenStyle(activePalette->textSecondary));
    elapsed->setObjectName(QStringLiteral("installElapsed"));
    elapsed->setFixedWidth(46);
    elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(elapsed);
    return row;
}

QFrame* SetupProgressPanel::buildStepFrame()
{
    steps = new QFrame;
    steps->setObjectName(QStringLiteral("installSteps"));
    steps->setStyleSheet(
        themed(QStringLiteral("QFrame#installSteps{background-color:@bgPanel@;border:1px solid "
                              "@borderBold@;border-radius:12px;}")));
    auto* box = new QVBoxLayout(steps);
    box->setContentsMargins(14, 10, 14, 10);
    box->setSpacing(8);
    const QStringList texts = SetupProgress::installSteps(false);
    for (int i = 0; i < kRows; ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("installStep%1").arg(i));
        row->setStyleSheet(QStringLiteral("background:transparent;"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        QLabel* icon = label(QStringLiteral("○"), 14, 600, tokenStyle(activePalette->borderBold));
        icon->setObjectName(QStringLiteral("installStepIcon"));
        icon->setFixedWidth(18);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
        QLabel* text = label(texts.value(i), 14, 500, colourStyle("#A1A1AA"));
        text->setObjectName(QStringLiteral("installStepText"));
        line->addWidget(text, 1);
        box->addWidget(row);
    }
    return steps;
}

void SetupProgressPanel::begin(const QString& actionText, const QString& protocolTitle,
                               const QStringList& stepTexts)
{
    action->setText(actionText);
    protocol->setText(protocolTitle);
    v = 0;
    fill->setGeometry(0, 0, 0, 4);
    t0 = QDateTime::currentMSecsSinceEpoch();
    elapsed->setText(SetupProgress::elapsedText(0));
    for (int i = 0;; ++i) {
        auto* row = steps->findChild<QWidget*>(QStringLiteral("installStep%1").arg(i));
        if (!row) break;
        row->setVisible(i < stepTexts.size());
        if (auto* text = row->findChild<QLabel*>(QStringLiteral("installStepText")))
            text->setText(stepTexts.value(i));
    }
    paintSteps(0);
    show();
    timer->start();
}

void SetupProgressPanel::end()
{
    timer->stop();
    hide();
}

void SetupProgressPanel::paintSteps(int step)
{
    for (int i = 0;; ++i) {
        auto* row = steps->findChild<QWidget*>(QStringLiteral("installStep%1").arg(i));
        if (!row) break;
        auto* icon = row->findChild<QLabel*>(QStringLiteral("installStepIcon"));
        auto* text = row->findChild<QLabel*>(QStringLiteral("installStepText"));
        if (!icon || !text) continue;
        const bool done = i < step;
        const bool now = i == step;
        icon->setText(done ? QStringLiteral("✓") : now ? QStringLiteral("●") : QStringLiteral("○"));
        icon->setStyleSheet(tokenStyle(done || now ? activePalette->accentLight : activePalette->borderBold));
        text->setStyleSheet(QStringLiteral("color:%1;font-weight:%2;background:transparent;border:none;")
                                .arg(stepTextColour(done  ? 0
                                                    : now ? 1
                                                          : 2))
                                .arg(now ? 600 : 500));
    }
    current = step;
    target = SetupProgress::progressTarget(step);
}

void SetupProgressPanel::tick()
{
    tick(QDateTime::currentMSecsSinceEpoch());
}

void SetupProgressPanel::tick(qint64 nowMs)
{
    const double cap = target - 0.03;
    if (v < cap) v = std::min(cap, v + 0.004);
    const int width = track->width() > 0 ? track->width() : 348;
    fill->setGeometry(0, 0, int(width * v), 4);
    elapsed->setText(SetupProgress::elapsedText(nowMs - t0));
}

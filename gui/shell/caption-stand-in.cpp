/*
 * Lays out the caption as a word mark, a stretch that takes the spare width, and three buttons
 * tied to the callback members.
 */
#include "gui/shell/caption-stand-in.h"

#include "gui/base/theme-engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton* captionButton(const QString& glyph, QWidget* parent, const std::function<void()>* callback)
{
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setFixedSize(44, CaptionStandIn::kHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    // Holds the address of the member, not a copy, so a callback set after construction is the one
    // called; an empty one makes the click do nothing.
    QObject::connect(button, &QToolButton::clicked, parent, [callback] {
        if (*callback) (*callback)();
    });
    return button;
}

} // namespace

CaptionStandIn::CaptionStandIn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caption"));
    setFixedHeight(kHeight);
    setStyleSheet(themed(QStringLiteral("QLabel{color:@textPrimary@;font-size:13px;font-weight:700;}"
                                        "QToolButton{color:@textSecondary@;border:none;font-size:14px;}")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 6, 0);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(QStringLiteral("ORVO"), this));
    layout->addStretch(1);
    layout->addWidget(captionButton(QStringLiteral("Aa"), this, &onThemeToggle));
    // Three 44 px buttons, this gap and the 6 px margin take 156 px, within the 170 px that
    // frameHitTest() keeps out of the drag area.
    layout->addSpacing(18);
    layout->addWidget(captionButton(QStringLiteral("–"), this, &onMinimize));
    layout->addWidget(captionButton(QStringLiteral("×"), this, &onClose));
}

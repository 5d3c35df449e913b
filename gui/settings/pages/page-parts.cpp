/*
 * Supplies the building blocks of the preference pages: rows from a RowSpec, boxes and scroll
 * areas, the add panel, the split lock and anchored menus. The functions hold no state of their
 * own; they hand back widgets that mostly have no parent yet, and the caller gives them one by
 * placing them in a layout. Where a caller needs inner parts later, they come back in a small
 * struct whose absent parts are null. Behaviour that depends on the window comes in through
 * ToolkitHost or PreferencePorts.
 */
#include "gui/settings/pages/page-parts.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/settings/pages/add-field.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toggle.h"
#include "gui/widgets/toolkit-host.h"
#include "gui/widgets/widget-theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

namespace PageParts {

namespace {

// Writes toggleOut only for a switch; for the other kinds the caller's pointer keeps its value,
// which is null in a fresh SpecRow. Returns null when the row has no trailing widget.
QWidget* trailingOf(const RowSpec& spec, Toggle** toggleOut)
{
    switch (spec.trailing) {
    case RowSpec::Trailing::Chevron:
        return chevronSlot();
    case RowSpec::Trailing::ChevronSmall:
        return chevronSlotSmall();
    case RowSpec::Trailing::Value:
        return valueCaption(spec.value);
    case RowSpec::Trailing::Switch: {
        auto* toggle = new Toggle;
        toggle->setCheckedSilently(spec.checked);
        *toggleOut = toggle;
        return toggle;
    }
    case RowSpec::Trailing::None:
        break;
    }
    return nullptr;
}

const char kToolSheet[] = "QToolButton{background:transparent;border:none;border-radius:16px;}"
                          "QToolButton:hover{background-color:rgba(250,250,250,20);}";

} // namespace

// Plain leaves the switch and takes the colour at the end, as would a tone without a case of its
// own.
QColor toneColour(RowSpec::Tone tone)
{
    switch (tone) {
    case RowSpec::Tone::Bright:
        return tc(QColor(250, 250, 250));
    case RowSpec::Tone::Destructive:
        return paletteColor(kStatusDestructive);
    case RowSpec::Tone::Warning:
        return tc(QColor(231, 92, 92));
    case RowSpec::Tone::Plain:
        break;
    }
    return tc(QColor(228, 228, 231));
}

SpecRow makeSpecRow(const ToolkitHost& host, const RowSpec& spec, std::function<void()> onClick,
                    SwitchClick flip)
{
    SpecRow made;
    QWidget* trailing = trailingOf(spec, &made.toggle);
    // For a Row switch the caller's onClick is replaced, not chained, so it never runs; react to
    // the flip through the toggle's onToggled instead. The enabled check makes a click on a greyed
    // row do nothing.
    if (made.toggle && flip == SwitchClick::Row) {
        made.toggle->interactive = false;
        QPointer<Toggle> toggle = made.toggle;
        onClick = [toggle] {
            if (toggle && toggle->isEnabled()) toggle->setChecked(!toggle->isChecked());
        };
    }
    made.row = makeRow(host, QPixmap(), spec.title, spec.subtitle, trailing, std::move(onClick),
                       toneColour(spec.tone), &made.subtitle);
    // Done last, when the trailing widget is already inside the row, so the whole tree is greyed
    // together.
    if (!spec.enabled) setTreeEnabled(made.row, false);
    return made;
}

QLabel* trashMark(int side)
{
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    const QPixmap icon = makeIcon(IconTrash, tc(QColor(228, 228, 231)), 24);
    label->setPixmap(icon);
    // Scaling is on only when the label is as big as the icon. With a side of 40 it would stretch
    // the 24 px picture to 40; unscaled, it sits centred.
    label->setScaledContents(side == 24);
    // Clicks pass through the mark to the widget under it, so the mark cannot handle a click
    // itself.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return label;
}

// The box installs itself as the owner's layout and belongs to it. The owner must not have a
// layout yet, as Qt refuses a second one.
QVBoxLayout* vbox(QWidget* owner, int left, int top, int right, int bottom)
{
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    return box;
}

// Works once per page, since it gives the page its layout.
void fill(QWidget* page, QWidget* content)
{
    vbox(page, 0, 0, 0, 0)->addWidget(content);
}

// The filters are detached first because clearLayout() empties the layout, after which the widgets
// could no longer be found through it. Only direct items are visited: spacers and nested layouts
// have no widget and are skipped.
void clearRows(const ToolkitHost& host, QBoxLayout* layout)
{
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (!widget) continue;
        if (host.detachFilter) host.detachFilter(widget);
    }
    clearLayout(layout);
}

AddPanel makeAddPanel(const QString& placeholder, int rightPadding, int addWidth, bool withMore)
{
    AddPanel made;
    made.panel = new QWidget;
    made.panel->setObjectName(QStringLiteral("addPanel"));
    auto* box = new QHBoxLayout(made.panel);
    box->setContentsMargins(6, 12, 6, 12);
    box->setSpacing(8);
    auto* holder = new QWidget;
    holder->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* holderBox = new QHBoxLayout(holder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    // Kept under its own type as well, because made.field is a plain QLineEdit and setAddButton()
    // needs the AddField.
    auto* field = new AddField;
    made.field = field;
    made.field->setPlaceholderText(placeholder);
    made.field->setFixedHeight(56);
    // The button covers the right end of the field, so rightPadding should be at least addWidth or
    // typed text runs under it. The number is filled in before themed() replaces the @names@.
    made.field->setStyleSheet(
        themed(QStringLiteral(
                   "QLineEdit{background-color:@bgBase@;border:1px solid @borderMedium@;border-right:none;"
                   "border-top-left-radius:16px;border-bottom-left-radius:16px;border-top-right-radius:16px;"
                   "border-bottom-right-radius:16px;padding-left:16px;padding-right:%1px;color:@textPrimary@;"
                   "font-size:16px;}QLineEdit:focus{border:2px solid @borderFocus@;border-right:none;}")
                   .arg(rightPadding)));
    holderBox->addWidget(made.field, 1);
    box->addWidget(holder, 1);
    // A child of the field and in no layout, which is what lets it lie over the field instead of
    // beside it.
    made.add = new QToolButton(made.field);
    made.add->setIcon(QIcon(makeIcon(IconPlus, tc(QColor(9, 9, 11)), 52)));
    made.add->setIconSize(QSize(24, 24));
    made.add->setCursor(Qt::PointingHandCursor);
    made.add->setStyleSheet(themed(QStringLiteral(
        "QToolButton{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight@,stop:1 "
        "@accentDefault@);border:none;border-top-left-radius:0;border-bottom-left-radius:0;border-top-right-"
        "radius:16px;border-bottom-right-radius:16px;}QToolButton:hover{background-color:@accentLight@;}"
        "QToolButton:pressed{background-color:@accentDefault@;}")));
    made.add->setFixedSize(addWidth, 56);
    // Placed by hand from the width the field has now, before any layout has run: a width of 400
    // and an addWidth of 56 give x = 344.
    made.add->move(made.field->width() - addWidth, 0);
    field->setAddButton(made.add);
    // Here made.more stays null, so callers that pass false must not use it.
    if (!withMore) return made;
    made.more = new QToolButton;
    made.more->setFixedSize(56, 56);
    made.more->setIcon(QIcon(makeIcon(IconMore, tc(QColor(228, 228, 231)), 52)));
    made.more->setIconSize(QSize(24, 24));
    made.more->setCursor(Qt::PointingHandCursor);
    made.more->setStyleSheet(themed(QString::fromLatin1(kToolSheet)));
    box->addWidget(made.more);
    return made;
}

QScrollArea* transparentArea(const char* name, const char* viewportName)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setMinimumSize(0, 0);
    // Names are set before the style sheets because each sheet is built from the object name read
    // back; the area and its viewport each get their own.
    area->setObjectName(QString::fromLatin1(name));
    area->setStyleSheet(transparentPageQss(area->objectName()));
    area->viewport()->setObjectName(QString::fromLatin1(viewportName));
    area->viewport()->setStyleSheet(transparentPageQss(area->viewport()->objectName()));
    return area;
}

QWidget* headedPage(const ToolkitHost& host, const QString& title, QWidget* below)
{
    auto* page = new QWidget;
    QVBoxLayout* box = vbox(page, 0, 0, 0, 0);
    box->addWidget(pageHeader(host, title, 0));
    box->addWidget(below, 1);
    return page;
}

namespace {

// Another control of the list holds `control`: its dimming covers this one.
bool insideAnother(const QWidget* control, const QList<QPointer<QWidget>>& controls)
{
    // Starts at the parent, so a control never counts as holding itself. Entries whose widget was
    // deleted read as null and match nothing.
    for (const QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        for (const QWidget* other : controls) {
            if (other == up) return true;
        }
    }
    return false;
}

} // namespace

bool splitLocked(const PreferencePorts& ports, const QList<QPointer<QWidget>>& controls)
{
    const bool locked = SplitStatus::locked(ports.isTunnelUp());
    // The list may hold deleted widgets, which are skipped, and nested ones: each is enabled or
    // disabled itself, but only the outermost gets the effect.
    for (QWidget* control : controls) {
        if (!control) continue;
        control->setEnabled(!locked);
        // One dimming per branch: nested effects would dim twice (0.16) and
        // cannot be painted into the page change's snapshot. Unlocked, no
        // effect at all paints the same as full opacity.
        if (!locked || insideAnother(control, controls)) {
            // Qt deletes the effect that was installed, so nothing is left over from an earlier
            // lock.
            control->setGraphicsEffect(nullptr);
            continue;
        }
        // An effect from an earlier call is reused, so repeated calls while locked do not dim
        // further.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(control);
            control->setGraphicsEffect(effect);
        }
        effect->setOpacity(0.4);
    }
    // Shown on every call while locked, hence on each refresh of a page that calls this, not just
    // when the lock begins.
    if (locked) ports.showToast(SplitStatus::lockedText(), SplitStatus::kLockToastMs, true);
    return locked;
}

// Does nothing without a sheets host or an anchor.
void openListMenu(const PreferencePorts& ports, QWidget* anchor, const ListMenu& menu,
                  const std::function<void(ListMenuItem::Action)>& run)
{
    if (!ports.sheets || !anchor) return;
    QList<AnchorMenuItem> items;
    for (const ListMenuItem& item : menu.items) {
        const ListMenuItem::Action action = item.action;
        // Both are captured by value, because an item may be chosen after this function has
        // returned and the caller's run is gone.
        items.append({item.text, item.destructive, item.height, [run, action] { run(action); }});
    }
    openAnchorMenu(*ports.sheets, anchor, menu.width, menu.height, items);
}

QString saveFailedText()
{
    return t("The file could not be saved", "Не удалось сохранить файл");
}

QString continueText()
{
    return t("Continue", "Продолжить");
}

QString cancelText()
{
    return t("Cancel", "Отменить");
}

} // namespace PageParts

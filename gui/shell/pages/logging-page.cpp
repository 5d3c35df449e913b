/*
 * Builds a page of clickable cards and reports what the user picks through signals; it neither
 * switches recording nor touches a log itself. The constructor assembles the cards from the small
 * label and frame helpers, and makeClickable links each row to the host's window and row-action
 * hook. State flows the other way through showState, which updates the switch, the two size lines
 * and the rows that need logs. Until its first call the size lines are empty and the action rows
 * keep their initial enabled state.
 */
#include "gui/shell/pages/logging-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/shell/logging-page-state.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toggle.h"
#include "gui/widgets/widget-theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// QLabel derives from QFrame, so this selector also reaches the labels inside a card; their own
// styles therefore set background and border again.
const char kCardStyle[] = "QFrame{background:transparent;border:none;border-radius:16px;}";
const char kRowStyle[] = "QFrame{background:transparent;border:none;}";
const char kTitleStyle[] = "background:transparent;border:none;color:#E4E4E7;";
const char kNoteStyle[] = "color:#A1A1AA;background:transparent;border:none;";

// Font and themed colours are worked out once, when the label is built.
QLabel* textLabel(const QString& text, int px, int weight, const char* style, bool wrap = false)
{
    auto* label = new QLabel(text);
    label->setFont(refFont(px, weight, 0));
    label->setWordWrap(wrap);
    label->setStyleSheet(themed(QString::fromLatin1(style)));
    return label;
}

QLabel* iconLabel(int icon, const QColor& colour)
{
    auto* label = new QLabel;
    label->setFixedSize(24, 24);
    // Fits the pixmap into the fixed 24 px square whatever pixel size it comes in.
    label->setScaledContents(true);
    label->setPixmap(makeIcon(icon, tc(colour), 24));
    label->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return label;
}

// Returns the frame and hands its layout back through boxOut, typed as the common base so that one
// helper serves both directions. The caller sets margins and spacing.
QFrame* card(QBoxLayout** boxOut, bool vertical)
{
    auto* frame = new QFrame;
    frame->setStyleSheet(themed(QString::fromLatin1(kCardStyle)));
    *boxOut = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(frame)) : new QHBoxLayout(frame);
    return frame;
}

// A 56 px row frame with its horizontal layout (margins 0, 4, 0, 4; spacing 8).
QFrame* rowFrame(QHBoxLayout** boxOut)
{
    auto* row = new QFrame;
    row->setStyleSheet(QString::fromLatin1(kRowStyle));
    row->setMinimumHeight(56);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 4, 0, 4);
    box->setSpacing(8);
    *boxOut = box;
    return row;
}

// The stretch of 1 gives the column the row's spare width, which pushes a chevron added after it
// to the right edge.
QVBoxLayout* textColumn(QHBoxLayout* row)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);
    return column;
}

} // namespace

LoggingPage::LoggingPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent), kit(host)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setSpacing(24);
    box->addWidget(textLabel(t("Logs help support figure out what's wrong",
                               "Логи помогают поддержке разобраться, если что-то работает не так"),
                             16, 400, "color:#E4E4E7;background:transparent;border:none;", true));
    box->addWidget(buildSwitchCard());
    box->addWidget(buildLogsSection());
    box->addWidget(buildActionsCard());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        buildSubPage(kit, t("Logging", "Логирование"), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    // The scaffold resets the body's margins.
    box->setContentsMargins(16, 6, 16, 6);
}

// Both host hooks are optional. Without addRowAction the click is dropped, though the row still
// shows the hand cursor.
void LoggingPage::makeClickable(QFrame* row, std::function<void()> click)
{
    row->setCursor(Qt::PointingHandCursor);
    if (kit.window) row->installEventFilter(kit.window);
    if (kit.addRowAction) kit.addRowAction(row, std::move(click));
}

// A click anywhere on the card flips the switch once: the switch leaves its
// own clicks to the card.
QFrame* LoggingPage::buildSwitchCard()
{
    QBoxLayout* box = nullptr;
    switchCard = card(&box, false);
    switchCard->setMinimumHeight(72);
    // The page pads its sides: the switch ends on the rows' axis.
    box->setContentsMargins(16, 8, 0, 8);
    box->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(t("Record logs", "Запись логов"), 15, 600, kTitleStyle));
    column->addWidget(textLabel(recordingNoteText(), 13, 500, kNoteStyle, true));
    box->addLayout(column, 1);
    loggingSwitch = new Toggle;
    loggingSwitch->interactive = false;
    loggingSwitch->setCursor(Qt::PointingHandCursor);
    // The stored state is set before onToggled is assigned, so building the page cannot emit
    // recordingChanged.
    loggingSwitch->setCheckedSilently(readLoggingPageState().recording);
    loggingSwitch->onToggled = [this](bool on) { emit recordingChanged(on); };
    box->addWidget(loggingSwitch);
    // Goes through setChecked, while showState uses the silent setter: this is a user's change,
    // that one only mirrors the state.
    makeClickable(switchCard, [this] { loggingSwitch->setChecked(!loggingSwitch->isChecked()); });
    return switchCard;
}

QWidget* LoggingPage::buildLogsSection()
{
    auto* section = new QWidget;
    auto* box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(textLabel(t("Logs", "Логи"), 16, 400, kNoteStyle));
    QBoxLayout* rows = nullptr;
    QFrame* frame = card(&rows, true);
    // The page pads its sides: the chevrons end on the rows' axis.
    rows->setContentsMargins(16, 6, 0, 6);
    rows->setSpacing(0);
    // The stream name is what streamRequested carries, so it stays the same in every language,
    // unlike the title. The last argument receives the label that showState fills later.
    rows->addWidget(buildStreamRow(t("Tunnel", "Туннель"), QStringLiteral("tunnel"), &tunnelSize));
    QFrame* app = buildStreamRow(t("Application", "Приложение"), QStringLiteral("app"), &appSize);
    // Fixed height keeps this row at its size hint; spare height in the card goes to the Tunnel
    // row above.
    app->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rows->addWidget(app);
    box->addWidget(frame);
    return section;
}

// Writes the still empty size label to sizeOut, which must not be null. The label belongs to the
// row, so the pointer is valid only as long as the row exists.
QFrame* LoggingPage::buildStreamRow(const QString& title, const QString& stream, QLabel** sizeOut)
{
    QHBoxLayout* box = nullptr;
    QFrame* row = rowFrame(&box);
    QVBoxLayout* column = textColumn(box);
    column->addWidget(textLabel(title, 15, 600, kTitleStyle));
    *sizeOut = textLabel(QString(), 13, 500, kNoteStyle);
    column->addWidget(*sizeOut);
    box->addWidget(iconLabel(IconChevronRight, QColor(228, 228, 231)));
    // The stream name is captured by value because the click comes long after this call has
    // returned.
    makeClickable(row, [this, stream] { emit streamRequested(stream); });
    return row;
}

QFrame* LoggingPage::buildActionsCard()
{
    QBoxLayout* box = nullptr;
    QFrame* frame = card(&box, true);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(0);
    box->addWidget(buildSaveAllRow());
    box->addWidget(buildClearRow());
    // Filled after both builders have run, since they set saveRow and loggingClearRow. A further
    // row that makes sense only with logs present belongs in this list too.
    loggingLiveRows = {saveRow, loggingClearRow};
    return frame;
}

QFrame* LoggingPage::buildSaveAllRow()
{
    QHBoxLayout* box = nullptr;
    saveRow = rowFrame(&box);
    box->addWidget(iconLabel(IconSave, QColor(228, 228, 231)));
    QVBoxLayout* column = textColumn(box);
    column->addWidget(textLabel(t("Save all logs", "Сохранить все логи"), 15, 600, kTitleStyle));
    column->addWidget(
        textLabel(t(".zip archive with both logs", "Архив .zip с обоими журналами"), 13, 500, kNoteStyle));
    makeClickable(saveRow, [this] { emit saveAllRequested(); });
    return saveRow;
}

QFrame* LoggingPage::buildClearRow()
{
    QHBoxLayout* box = nullptr;
    loggingClearRow = rowFrame(&box);
    // As with the Application row, spare height goes to the row above.
    loggingClearRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->addWidget(iconLabel(IconTrash, QColor(248, 113, 113)));
    // The text has no second line, so it is added straight to the row with the stretch a text
    // column would get.
    box->addWidget(textLabel(t("Clear all logs", "Очистить все логи"), 15, 600,
                             "background:transparent;border:none;color:#F87171;"),
                   1);
    makeClickable(loggingClearRow, [this] { emit clearRequested(); });
    return loggingClearRow;
}

// Safe to repeat with the same state, as each call overwrites the switch, the texts and the
// enabled flags. It relies on the pointers set by the constructor's builders.
void LoggingPage::showState(const LoggingPageState& state)
{
    loggingSwitch->setCheckedSilently(state.recording);
    tunnelSize->setText(state.tunnelLine());
    appSize->setText(state.appLine());
    // Save and Clear share one condition, hasLogs(); the switch and the stream rows stay usable
    // without logs.
    for (QWidget* row : std::as_const(loggingLiveRows))
        setTreeEnabled(row, state.hasLogs());
}

/*
 * Walks the labels below a widget, compares the height each text needs with the height it got, and
 * appends the shortfalls and a closing count to a log that is opened anew for each call.
 */
#include "gui/shell/pages/clip-audit.h"

#include "platform/paths.h"

#include <QFile>
#include <QLabel>
#include <QWidget>

namespace {

// A label may come out 2 px short of its text without cutting a line.
constexpr int kSlackPx = 2;
constexpr int kTextChars = 70;

// Hidden labels, such as those on a page not shown, are skipped, as are labels without text, width
// or wrapping.
bool audited(const QLabel* label)
{
    return label->isVisible() && !label->text().isEmpty() && label->width() >= 1 && label->wordWrap();
}

// Lines end in CR LF, like the interface's other log files.
void writeLine(QFile* file, const QString& line)
{
    file->write(line.toUtf8() + "\r\n");
}

} // namespace

QString clipAuditPath()
{
    return OrvoPlatform::programDataDir() + QStringLiteral("/clip-audit.log");
}

int auditClips(QWidget* root, int page, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return -1;
    int clips = 0;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!audited(label)) continue;
        const int need = label->heightForWidth(label->width());
        // With 38 px given, a need of 40 passes and a need of 41 is logged.
        if (need <= label->height() + kSlackPx) continue;
        // The label's text is filled in last, so a "%1" inside it is not taken for a placeholder.
        writeLine(&file, QStringLiteral("page=%1 VCLIP need=%2 have=%3 w=%4 text=%5")
                             .arg(page)
                             .arg(need)
                             .arg(label->height())
                             .arg(label->width())
                             .arg(label->text().left(kTextChars)));
        ++clips;
    }
    writeLine(&file, QStringLiteral("page=%1 done clips=%2").arg(page).arg(clips));
    return clips;
}

bool appendTourDone(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    writeLine(&file, QStringLiteral("TOUR DONE"));
    return true;
}

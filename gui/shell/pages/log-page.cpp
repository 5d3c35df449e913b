/*
 * Builds a read-only text view, puts it into a body widget and hands that body to the shared
 * sub-page scaffold.
 */
#include "gui/shell/pages/log-page.h"

#include "gui/base/text-translation.h"
#include "gui/shell/application-log.h"
#include "gui/widgets/page-scaffold.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

LogPage::LogPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent), logView(new QPlainTextEdit)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(0);
    logView->setReadOnly(true);
    // Beyond this count Qt drops blocks from the top, so the newest lines stay.
    logView->setMaximumBlockCount(ApplicationLog::kViewBlocks);
    // The view was created without a parent; adding it here gives it to the body.
    box->addWidget(logView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        buildSubPage(host, t("Log", "Лог"), body, nullptr, 10, 6, 4, nullptr, nullptr, nullptr));
    // The scaffold resets the body's margins.
    box->setContentsMargins(16, 6, 16, 6);
}

// What the shell's section is given of the frame and the other sections.
#include "gui/app/mainwindow.h"
#include "gui/settings/settings-section.h"

#include "gui/base/process-state.h"
#include "gui/settings/restart-view.h"
#include "gui/settings/successor-restart.h"
#include "gui/shell/shell-section.h"

#include <QFileDialog>
#include <QStackedWidget>

ShellSection* MainWindow::makeShellSection()
{
    ShellSection::Ports ports;
    ports.applicationLog = applicationLog;
    ports.markQuitting = [this] { quitting = true; };
    ports.keepView = [this] {
        RestartView::keep({pages ? pages->currentIndex() : 0, pageHistory.entries()}, OrvoUi::simpleModeOn());
    };
    ports.successorArguments = [](bool elevated) { return SuccessorRestart::arguments(elevated); };
    ports.showLoggingState = [this](const QString& text) { settingsSection->showLoggingStatus(text); };
    ports.askSaveFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
        if (askSaveFileName) return askSaveFileName(caption, proposed, filter);
        return QFileDialog::getSaveFileName(this, caption, proposed, filter);
    };
    return new ShellSection(sectionContext(), std::move(ports), this);
}

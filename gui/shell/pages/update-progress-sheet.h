// The update download's progress, in the general bottom sheet: the version
// being fetched, a bar and "<received> of <total>". It lives as long as the
// sheet; a drag or the dim may close it while the download goes on.
#pragma once

#include <QWidget>

class BottomSheets;
class QLabel;
class QProgressBar;

class UpdateProgressSheet : public QWidget
{
    Q_OBJECT
public:
    // Opens the sheet (closing any other) and returns its content.
    static UpdateProgressSheet* open(BottomSheets& sheets, const QString& version);

    // `total` below 1: not known yet, the bar runs without an end.
    void setProgress(qint64 received, qint64 total);
    // The file is verified and saved: its installer is being started.
    void showStarting();

    QProgressBar* bar() const { return progressBar; }
    QLabel* detail() const { return detailLabel; }

private:
    explicit UpdateProgressSheet(const QString& version);

    QProgressBar* progressBar;
    QLabel* detailLabel;
};

// The server set-up page: the form (address with an optional port, SSH user,
// password) and, while a run lasts, the progress panel in its place. It shows
// state and reports Continue; the window starts and cancels runs.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SetupField;
class SetupProgressPanel;
struct ToolkitHost;

class ServerSetupPage : public QWidget
{
    Q_OBJECT
public:
    // What Continue read from the form: address and user trimmed, the secret as typed.
    struct Form
    {
        QString address;
        QString user;
        QString secret;
    };

    explicit ServerSetupPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QLineEdit* addressEdit() const { return address; }
    QLineEdit* userEdit() const { return user; }
    QLineEdit* secretEdit() const { return secret; }
    QToolButton* eyeButton() const { return eye; }
    QPushButton* continueButton() const { return proceed; }
    QLabel* introLabel() const { return intro; }
    SetupProgressPanel* progressPanel() const { return panel; }
    QPlainTextEdit* logView() const { return log; }
    SetupField* field(int index) const;

    void setIntroText(const QString& text);

    // Marks each empty field; false when any is empty.
    bool readForm(Form* form);

    // The running state: the form gives way to the panel; the button cancels.
    void enterRunning(bool removal, const QString& protocolTitle);
    // A cancel asked for: the button says Continue again until the run reports.
    void markCancelled();
    // Back to the form, fields as they were.
    void resetForm();
    bool isInstalling() const;

    // A line of the run: into the log; an "[ORVO]" line may move the steps.
    void takeRunLine(const QString& line, bool removal);

signals:
    void continueClicked();

protected:
    // Keeps the eye at the secret edit's right end.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody(const ToolkitHost& host);
    QLineEdit* buildSecretEdit();
    QFrame* buildInfoCard();
    void setFormVisible(bool visible);
    void toggleEcho();

    QLineEdit* address = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* secret = nullptr;
    QToolButton* eye = nullptr;
    QPushButton* proceed = nullptr;
    QLabel* intro = nullptr;
    QLabel* note = nullptr;
    QFrame* info = nullptr;
    SetupField* fields[3] = {};
    SetupProgressPanel* panel = nullptr;
    QPlainTextEdit* log = nullptr;
};

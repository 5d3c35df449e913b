// One field of the server set-up form: the rounded frame around a borderless
// edit with the hint under its text (shown while the edit is empty), and the
// red error line that goes below the frame.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;

class SetupField : public QFrame
{
    Q_OBJECT
public:
    // Takes `edit` into the frame; `hint` may be empty (no hint line).
    SetupField(QLineEdit* edit, const QString& hint, const QString& errorText);

    QLineEdit* edit() const { return lineEdit; }
    QLabel* hintLabel() const { return hint; }
    // Not in the frame: the caller lays it out below it. Created hidden.
    QLabel* errorLabel() const { return error; }

    // An empty field shows its error line and a red border; a filled one neither.
    void markEmpty(bool empty);
    bool isMarked() const { return marked; }

private:
    QLineEdit* lineEdit;
    QLabel* hint;
    QLabel* error;
    bool marked = false;
};

// The form's field builder: the field frame, with its error line handed back.
SetupField* makeSetupField(QLineEdit* edit, const QString& hint, const QString& errorText, QLabel** errorOut);

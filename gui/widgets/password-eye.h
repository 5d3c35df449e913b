// The 44 x 44 eye button inside a password field: the field echoes its text
// as dots until the eye is pressed, and again after a second press. The
// button sits at the field's right end and follows its resizes.
#pragma once

#include <QToolButton>

class QLineEdit;

class PasswordEye : public QToolButton
{
    Q_OBJECT
public:
    // Makes `field` a password field (dots) and puts the eye inside it.
    explicit PasswordEye(QLineEdit* field);

    bool revealing() const { return shown; }
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showIcon();

    QLineEdit* edit;
    bool shown = false;
};

// The small sheet over the lower part of the server card page that renames
// the current server: one "Server name" field and Save. It places itself at
// its page's bottom on every resize of the page; dragging the card down,
// tapping above it, Save and Return all end it through the window.
#pragma once

#include <QFrame>

class QLineEdit;
class SheetCard;

class ServerRenameSheet : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 190;
    static constexpr int kCardTop = 8;

    // A child of `page`, shown at once with `name` selected in the field.
    ServerRenameSheet(QWidget* page, const QString& name);

    SheetCard* card() const { return sheetCard; }
    QLineEdit* nameField() const { return field; }
    // At the page's bottom, as wide as the page; the card inside it.
    void place();

signals:
    void saveRequested(const QString& name); // the field's text as typed
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildField(const QString& name);
    QWidget* buildSave();

    SheetCard* sheetCard = nullptr;
    QLineEdit* field = nullptr;
};

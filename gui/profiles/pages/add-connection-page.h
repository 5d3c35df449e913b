// The add-connection page: one key field for a share link, key or
// subscription address with its Paste, clear and Continue buttons, and below
// it the other ways in (plans, own server, settings file, QR image,
// subscription, Hysteria 2 server). It imports nothing itself: it tells the
// window what the user asked for.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class ClickFrame;
class FetchProgressStrip;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class AddConnectionPage : public QWidget
{
    Q_OBJECT
public:
    // The ways in below the key field, in their order on the page.
    enum Option : int
    {
        Plans,
        OwnServer,
        SettingsFile,
        QrImage,
        Subscription,
        HysteriaServer,
    };

    // `simpleMode` words the page for a subscription and folds the other ways in.
    AddConnectionPage(const ToolkitHost& host, bool simpleMode, QWidget* parent = nullptr);

    QLineEdit* keyEdit() const { return key; }
    QPushButton* pasteKeyButton() const { return paste; }
    QPushButton* clearKeyButton() const { return clear; }
    QPushButton* continueButton() const { return proceed; }
    QWidget* optionsList() const { return options; }
    ClickFrame* otherOptionsHeader() const { return optionsHeader; }
    // A subscription link's fetch, under Continue while it runs.
    FetchProgressStrip* fetchProgress() const { return fetchStrip; }

    // Places Paste or the clear button over the field's right end and keeps
    // the text clear of them; on every text change and resize of the field.
    void layoutKeyField();
    void onPasteKeyClicked();
    void onClearKeyClicked();
    void onKeyTextChanged(const QString& text);
    // The simple mode's fold of the other ways in.
    void toggleOptions();
    // Makes the rows of the other ways in, once. Folded in simple mode, they
    // are made when first unfolded unless asked for before (the window does,
    // after its first frame); else with the page.
    void fillOptions();

signals:
    void continueRequested(); // Continue, or Return in the field
    void optionPicked(int option);
    void infoRequested();
    void websiteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader(const ToolkitHost& host);
    QWidget* buildBody();
    void buildContent(bool simpleMode);
    QWidget* buildKeyRow(bool simpleMode, QWidget* parent);
    QWidget* buildOptions(QWidget* parent);
    QWidget* buildOptionsHeader(QWidget* parent);
    QLayout* buildWebsiteRow(QWidget* parent);
    void styleKeyField(bool hasText);

    const ToolkitHost host;
    QScrollArea* bodyArea = nullptr;
    QLineEdit* key = nullptr;
    QPushButton* paste = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* proceed = nullptr;
    QWidget* options = nullptr;
    ClickFrame* optionsHeader = nullptr;
    QLabel* optionsChevron = nullptr;
    FetchProgressStrip* fetchStrip = nullptr;
};

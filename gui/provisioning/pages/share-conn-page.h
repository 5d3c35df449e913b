// The share result page: what was shared (title and note), Copy, Copy config
// string, Show connection settings, and the QR code when the share fits one
// code; the footer's Share saves the file. It shows the content it is given
// and reports the buttons; QR pictures are drawn in memory only.
#pragma once

#include "gui/provisioning/share-content.h"
#include "gui/widgets/toolkit-host.h"

#include <QWidget>

class ElideLabel;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class ShareConnPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kQrFrame = 328; // the largest frame, 10 px of white around the code
    static constexpr int kMinModule = 2; // pixels per module at least

    explicit ShareConnPage(const ToolkitHost& host, QWidget* parent = nullptr);

    ElideLabel* titleLabel() const { return title; }
    QLabel* noteLabel() const { return note; }
    QWidget* noteBlock() const { return noteBox; }
    QPushButton* copyButton() const { return copy; }
    QPushButton* copyStringButton() const { return copyString; }
    QWidget* copyStringBlock() const { return copyStringBox; }
    QPushButton* settingsButton() const { return settings; }
    QFrame* tooLargeCard() const { return tooLarge; }
    QFrame* refusedCard() const { return refused; }
    QFrame* qrFrame() const { return qrBox; }
    QLabel* qrLabel() const { return qr; }
    QWidget* hintBlock() const { return hintBox; }
    QPushButton* shareButton() const { return share; }
    QScrollArea* scrollArea() const { return area; }

    // Shows `content` with `note` above the buttons; the code is fitted on the next turn.
    void showContent(const ShareContent& content, const QString& note);
    // Sizes the QR frame to the room the rest of the body leaves in the viewport.
    void fitQr();
    // Draws the part on display into the QR label at the label's width.
    void updateQr();

signals:
    void copyClicked();
    void copyStringClicked();
    void settingsClicked();
    void shareClicked();

protected:
    // Fits the code to the viewport on every resize.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody();
    QWidget* buildQrBlock();
    QWidget* buildFooter();
    QWidget* block(QWidget* inner);

    ElideLabel* title = nullptr;
    QLabel* note = nullptr;
    QWidget* noteBox = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* copyString = nullptr;
    QWidget* copyStringBox = nullptr;
    QPushButton* settings = nullptr;
    QFrame* tooLarge = nullptr;
    QFrame* refused = nullptr;
    QLabel* refusedText = nullptr;
    QFrame* qrBox = nullptr;
    QLabel* qr = nullptr;
    QWidget* qrBlock = nullptr;
    QWidget* hintBox = nullptr;
    QPushButton* share = nullptr;
    QScrollArea* area = nullptr;
    QVBoxLayout* bodyLayout = nullptr;
    QStringList parts;
    int qrIndex = 0;
};

// A neutral pill of the result page: the text with a catalogue icon (none below 0).
QPushButton* makeSharePill(const QString& text, int icon);

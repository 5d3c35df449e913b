// Server profiles' import: links, files and QR pictures from the add page,
// and the add page itself.
#include "gui/profiles/profiles-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/import-error-report.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/pages/qr-image-decoder.h"

#include <QFileDialog>
#include <QLineEdit>

using P = OrvoUi::PageId;

// ---- import ------------------------------------------------------------------------

void ProfilesSection::importLink(const QString& text, InputOrigin origin)
{
    // Parses, stores, then activates. A step that fails reports itself and ends the import, so a
    // text that does not parse never reaches the store. `origin` tells parseConfig() where the
    // text came from: the key field and picked files pass UserTyped, a QR code passes Received.
    QJsonObject profile;
    QString error;
    if (!parseConfig(text, profile, error, origin)) {
        context.appendLog(importFailureLogLine(text, error));
        showImportError(error, true);
        return;
    }
    // Decides below whether the new server becomes the current one. With the tunnel up it is only
    // listed, and the current server stays as it was.
    const bool tunnelUp = context.state->tunnelConnected();
    QString why;
    // Listed here; made current below through the servers page's own road.
    const QString path = serverStore().storeImported(profile, true, &why);
    // An empty path is how the store reports failure; `why` then makes the toast's second line.
    if (path.isEmpty()) {
        showToast(t("Cannot write %1", "Нельзя записать %1").arg(ServerStore::serversDir()) +
                      QLatin1Char('\n') + why,
                  4000, true);
        return;
    }
    if (!tunnelUp) setActiveServer(path);
    context.appendLog(t("imported → %1", "импортирован → %1").arg(path));
    showToast(t("Config imported:\n%1", "Конфиг импортирован:\n%1").arg(path), 4000);
}

void ProfilesSection::onImportClicked()
{
    const QString text = addPage ? addPage->keyEdit()->text().trimmed() : QString();
    if (text.isEmpty()) {
        pickAndImportFile(importFileFilter());
    } else if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
               text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        importSubscription(text, QString());
    } else {
        importLink(text, InputOrigin::UserTyped);
    }
}

void ProfilesSection::importEntered(const QString& text)
{
    // Goes through the field, so that the text is trimmed and sorted by the same rules as one
    // typed there.
    if (addPage) addPage->keyEdit()->setText(text);
    onImportClicked();
}

void ProfilesSection::pickAndImportFile(const QString& filter)
{
    const QString caption = t("Open config", "Открыть конфиг");
    // pickOpenFile, when set, replaces the system dialog. From either one an empty path means that
    // nothing was chosen, and the import ends without a message.
    const QString path = pickOpenFile
                             ? pickOpenFile(caption, filter)
                             : QFileDialog::getOpenFileName(context.window, caption, QString(), filter);
    // The path itself is handed over as the text. It has to be UserTyped, because a Received text
    // never names a local file.
    if (!path.isEmpty()) importLink(path, InputOrigin::UserTyped);
}

QString ProfilesSection::importFileFilter() const
{
    // The :: is needed: without it the name would find this method, which would then call itself
    // without end.
    return ::importFileFilter();
}

void ProfilesSection::pickAndImportQr()
{
    const QString caption = t("Open QR code image", "Открыть изображение QR-кода");
    const QString filter = t("Images (*.png *.jpg *.jpeg *.bmp *.webp);;All files (*)",
                             "Изображения (*.png *.jpg *.jpeg *.bmp *.webp);;Все файлы (*)");
    const QString path = pickOpenFile
                             ? pickOpenFile(caption, filter)
                             : QFileDialog::getOpenFileName(context.window, caption, QString(), filter);
    if (path.isEmpty()) return;
    QString text;
    QString error;
    const bool ok = decodeQrImage(path, text, &error);
    // Trimmed before the test, so a code holding only white space is refused as well. The sheet's
    // action captures this string, so accepting imports the whole link even where the sheet shows
    // only its first 140 characters.
    const QString link = text.trimmed();
    if (!ok || link.isEmpty()) {
        context.appendLog(QStringLiteral("qr import failed: %1").arg(error));
        showToast(qrFailureToast(error), 4000, true);
        return;
    }
    // A decoded text is received, not typed: it never names a local file.
    openQuestionSheet(t("Import from QR code?", "Импортировать из QR-кода?"),
                      t("Decoded link:", "Распознанная ссылка:") + QLatin1Char(' ') + qrShownLink(link),
                      t("Import", "Импортировать"), t("Cancel", "Отменить"),
                      [this, link] { importLink(link, InputOrigin::Received); });
}

void ProfilesSection::showImportError(const QString& text, bool maybeLink)
{
    // One report feeds both the boot log and the sheet. The sheet gets an empty second button text
    // and an action that does nothing, as there is only a message to read and close.
    const ImportErrorReport report = importErrorReport(text, maybeLink);
    bootLog(report.bootLine);
    openQuestionSheet(
        report.title, report.body, t("Close", "Закрыть"), QString(), [] {}, false, true);
}

// ---- the add-connection page ----------------------------------------------------------

QWidget* ProfilesSection::buildConfigPage()
{
    auto* page = new AddConnectionPage(*context.toolkit, OrvoUi::simpleModeOn(),
                                       context.pageStack ? context.pageStack() : nullptr);
    // The key field methods below and onImportClicked() reach the page through this member, and
    // test it because they may be called before the page is built.
    addPage = page;
    // Folded in simple mode: not in the first frame.
    if (OrvoUi::simpleModeOn()) context.deferPastFirstFrame(page, [page] { page->fillOptions(); });
    connect(page, &AddConnectionPage::continueRequested, this, &ProfilesSection::onImportClicked);
    connect(page, &AddConnectionPage::infoRequested, this, [this] { ports.showInfoSheet(); });
    connect(page, &AddConnectionPage::websiteRequested, this, [this] { ports.openWebsite(); });
    // Each case returns a void call, so none falls through to the next. An option without a case
    // of its own opens the Hysteria page.
    connect(page, &AddConnectionPage::optionPicked, this, [this](int option) {
        switch (option) {
        case AddConnectionPage::Plans:
            return context.showPage(P::Plans, true);
        case AddConnectionPage::OwnServer:
            return context.showPage(P::ServerSetup, true);
        case AddConnectionPage::SettingsFile:
            return pickAndImportFile(importFileFilter());
        case AddConnectionPage::QrImage:
            return pickAndImportQr();
        case AddConnectionPage::Subscription:
            return context.showPage(P::Subscriptions, true);
        default:
            return context.showPage(P::Hysteria, true);
        }
    });
    return page;
}

void ProfilesSection::layoutKeyField()
{
    // This and the three methods after it only forward to the add page; until buildConfigPage()
    // has run there is no key field, and the call is dropped.
    if (addPage) addPage->layoutKeyField();
}

void ProfilesSection::onPasteKeyClicked()
{
    if (addPage) addPage->onPasteKeyClicked();
}

void ProfilesSection::onClearKeyClicked()
{
    if (addPage) addPage->onClearKeyClicked();
}

void ProfilesSection::onKeyTextChanged(const QString& text)
{
    if (addPage) addPage->onKeyTextChanged(text);
}

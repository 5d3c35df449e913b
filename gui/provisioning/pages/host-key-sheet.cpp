#include "gui/provisioning/pages/host-key-sheet.h"

#include "gui/base/text-translation.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/ready-sheets.h"

#include <QFrame>
#include <QObject>

#include <memory>

namespace {

// A fingerprint is one word wider than the sheet: it may break after its
// "SHA256:" prefix and in the middle of the key's digest.
QString breakable(const QString& fingerprint)
{
    const int colon = int(fingerprint.indexOf(QLatin1Char(':')));
    const QString digest = fingerprint.mid(colon + 1);
    const int half = int(digest.size() + 1) / 2;
    return fingerprint.left(colon + 1) + QChar(0x200B) + digest.left(half) + QChar(0x200B) + digest.mid(half);
}

} // namespace

HostKeySheetText hostKeySheetText(const HostKeyQuestion& q)
{
    HostKeySheetText s;
    s.cancel = t("Cancel", "Отменить");
    if (q.isFirstUse()) {
        s.title = t("Do you trust this server?", "Доверяете этому серверу?");
        s.text =
            t("This is the first connection to %1. The server's key fingerprint is:\n%2\nCompare it with "
              "the one the server shows (ssh-keygen -lf on its host key) before you go on.",
              "Это первое подключение к %1. Отпечаток ключа сервера:\n%2\nСравните его с отпечатком, "
              "который показывает сервер (ssh-keygen -lf для его ключа хоста), прежде чем продолжить.")
                .arg(q.host, breakable(q.scannedFingerprint));
        s.confirm = t("Trust and continue", "Доверять и продолжить");
        return s;
    }
    s.changed = true;
    s.title = t("The server's key has changed", "Ключ сервера изменился");
    s.text =
        t("The key of %1 is not the one confirmed before. This happens when the server was reinstalled, "
          "or when someone stands between you and the server.\nConfirmed before:\n%2\nShown now:\n%3\nTrust "
          "the new key only if you know why it changed.",
          "Ключ %1 не совпадает с подтверждённым ранее. Так бывает после переустановки сервера или когда "
          "кто-то вклинился между вами и сервером.\nПодтверждён ранее:\n%2\nСейчас:\n%3\nДоверяйте новому "
          "ключу, только если знаете, почему он изменился.")
            .arg(q.host, breakable(q.pinnedFingerprint), breakable(q.scannedFingerprint));
    s.confirm = t("Trust the new key", "Доверять новому ключу");
    return s;
}

QFrame* openHostKeySheet(BottomSheets& sheets, const HostKeyQuestion& question,
                         std::function<void(bool)> answer)
{
    auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
    auto reply = [once](bool trust) {
        if (!*once) return;
        const auto take = std::move(*once);
        *once = nullptr;
        take(trust);
    };
    const HostKeySheetText s = hostKeySheetText(question);
    openQuestionSheet(
        sheets, s.title, s.text, s.confirm, s.cancel, [reply] { reply(true); }, s.changed, false);
    QFrame* overlay = sheets.sheetOverlay;
    // Every way the sheet goes without the confirm button refuses the key.
    if (overlay)
        QObject::connect(overlay, &QObject::destroyed, [reply] { reply(false); });
    else
        reply(false);
    return overlay;
}

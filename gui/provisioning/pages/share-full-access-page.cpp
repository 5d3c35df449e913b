#include "gui/provisioning/pages/share-full-access-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/provisioning/pages/share-page-frame.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/card-builders.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/row-builders.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

ShareFullAccessPage::ShareFullAccessPage(const ToolkitHost& host, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* header = sharePageHeader(
        backArrowButton(host),
        sharePageTitle(t("Full access to the server and VPN", "Полный доступ к серверу и VPN")), nullptr);
    box->addWidget(sharePageFrame(header, buildBody(host), nullptr, QStringLiteral("orvoShareFullScroll"),
                                  QStringLiteral("orvoShareFullVp"), &area));
}

QString ShareFullAccessPage::secretWarningText()
{
    return t("The link, the QR code and the saved file contain this server's password. Whoever gets any of "
             "them can manage the server, and this access cannot be revoked from ORVO — only by changing the "
             "server's password.",
             "Ссылка, QR-код и сохранённый файл содержат пароль этого сервера. Любой, кто получит что-то из "
             "них, сможет управлять сервером, и этот доступ нельзя отозвать из ORVO — только сменой пароля "
             "сервера.");
}

QWidget* ShareFullAccessPage::buildBody(const ToolkitHost& host)
{
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(16, 6, 16, 6);
    box->setSpacing(0);
    warning = shareText(t("We recommend that you use full access to the server only for your own additional "
                          "devices.",
                          "Мы рекомендуем использовать полный доступ к серверу только для собственных "
                          "устройств.") +
                            QLatin1Char('\n') +
                            t("If you share full access with other people, they can remove and add protocols "
                              "and services to the server, which will cause the VPN to work incorrectly for "
                              "all users. ",
                              "Если вы поделитесь полным доступом с другими людьми, то они смогут удалять и "
                              "добавлять протоколы и сервисы на сервер, что приведет к некорректной работе "
                              "VPN для всех пользователей. "),
                        13, 500, "#A1A1AA");
    box->addWidget(warning);
    box->addSpacing(12);
    secretWarning = shareText(secretWarningText(), 13, 600, "#F87171");
    secretWarning->setObjectName(QStringLiteral("fullAccessSecretWarning"));
    box->addWidget(secretWarning);
    box->addSpacing(16);
    box->addWidget(
        makeDropdownRow(host, t("Server", "Сервер"), &server, [this] { emit serverRowClicked(); }));
    box->addStretch(1);
    share = shareActionButton(t("Share", "Поделиться"));
    connect(share, &QPushButton::clicked, this, &ShareFullAccessPage::shareClicked);
    box->addWidget(share);
    return body;
}

void openShareFullAccessDrawer(BottomSheets& sheets, std::function<void()> onShare)
{
    QVBoxLayout* layout = sheets.openSheetOverlay();
    layout->setContentsMargins(16, 10, 16, 8);
    QLabel* title =
        shareText(t("Share full access to the server and VPN", "Поделиться полным доступом к серверу и VPN"),
                  15, 600, "#E4E4E7");
    layout->addWidget(title);
    layout->addWidget(
        shareText(t("Use for your own devices, or share with those you trust to manage the server.",
                    "Используйте для собственных устройств или передайте управление сервером тем, "
                    "кому вы доверяете."),
                  13, 500, "#A1A1AA"));
    layout->addSpacing(32);
    layout->addWidget(makeRow(sheets.host(), QPixmap(), t("Share", "Поделиться"), QString(), chevronSlot(),
                              sheets.closeThen(std::move(onShare)), tc(QColor(0xE4, 0xE4, 0xE7))));
    sheets.fitAndShowSheet(0, true);
}

/*
 * Keeps a bounded stack of page numbers and maps pages to the bottom bar, a navigation button and
 * a hint text, all by fixed tables and comparisons.
 */
#include "gui/shell/page-navigation.h"

#include "gui/base/text-translation.h"

void PageHistory::push(int page)
{
    pages.append(page);
    // One entry goes in per call, so dropping one is enough: the 65th push removes the first page
    // and leaves 64.
    if (pages.size() > kLimit) pages.removeFirst();
}

int PageHistory::pop()
{
    return pages.isEmpty() ? 0 : pages.takeLast();
}

bool isBarPage(int page)
{
    return page == 0 || page == 1 || page == 3 || page == 17;
}

int navButtonForPage(int page)
{
    // The position of a list is the button number. Page 12 is in the fourth list and gives 3; page
    // 5 is in none and gives -1. No page stands in two lists, so the search order does not matter.
    static const QList<int> selects[kNavButtonCount] = {
        {0},
        {17},
        {2, 3, 4, 6, 7, 8, 9, 10, 11, 14, 15, 16, 19, 28},
        {1, 12, 13, 30},
    };
    for (int button = 0; button < kNavButtonCount; ++button) {
        if (selects[button].contains(page)) return button;
    }
    return -1;
}

QString sshHintText(const QString& action)
{
    if (action == QLatin1String("xray"))
        return t("Installing XRay on the server. Enter the SSH password to continue.",
                 "Устанавливаем XRay на сервере. Введите пароль SSH, чтобы продолжить.");
    if (action == QLatin1String("wireguard"))
        return t("Installing WireGuard on the server. Enter the SSH password to continue.",
                 "Устанавливаем WireGuard на сервере. Введите пароль SSH, чтобы продолжить.");
    if (action == QLatin1String("openvpn"))
        return t("Installing OpenVPN on the server. Enter the SSH password to continue.",
                 "Устанавливаем OpenVPN на сервере. Введите пароль SSH, чтобы продолжить.");
    if (action == QLatin1String("ipsec"))
        return t("Installing IPsec on the server. Enter the SSH password to continue.",
                 "Устанавливаем IPsec на сервере. Введите пароль SSH, чтобы продолжить.");
    if (action == QLatin1String("remove"))
        return t("Removing the protocol from the server…", "Удаляем протокол с сервера…");
    // An empty or unlisted action ends here and asks for the address as well as the password.
    return t("You will need the server access data. Enter the server IP address and the password.",
             "Понадобятся данные для доступа к серверу. Введите IP-адрес сервера и пароль");
}

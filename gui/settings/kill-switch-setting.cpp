/*
 * Decides how the kill switch page looks and what a flip of its switch does, both depending on
 * whether a tunnel is up. view() only reads the store, while toggle() writes it and returns what
 * the page must do next. The log lines are returned as text for the caller to write.
 */
#include "gui/settings/kill-switch-setting.h"

#include "gui/base/text-translation.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("killSwitchEnabled");

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

KillSwitchSetting::View KillSwitchSetting::view(bool tunnelUp)
{
    View v;
    v.on = QSettings().value(kKey, true).toBool();
    v.switchEnabled = !tunnelUp;
    // The soft row needs both conditions: with the switch stored on and a tunnel up, it is shown
    // disabled just like the switch.
    v.softRowEnabled = v.on && !tunnelUp;
    return v;
}

KillSwitchSetting::Change KillSwitchSetting::toggle(bool on, bool tunnelUp)
{
    Change change;
    change.bootLine = QStringLiteral("KS toggle onChanged %1 tunnelUp %2").arg(bit(on), bit(tunnelUp));
    // A running tunnel keeps the kill switch it started with: the earlier value stands.
    QSettings().setValue(kKey, tunnelUp ? !on : on);
    if (tunnelUp) {
        // The page must set the switch back without running its action. Take a stored true flipped
        // to false under a tunnel: the line above writes true again. If the revert ran the action,
        // toggle(true, true) would write false.
        change.revert = true;
        change.toast = lockedText();
    }
    return change;
}

// Writes the style key only; whether the kill switch is on stays as stored.
void KillSwitchSetting::chooseSoft()
{
    QSettings().setValue(QStringLiteral("strictKillSwitchEnabled"), false);
}

QString KillSwitchSetting::rowClickLine(bool switchLive)
{
    return QStringLiteral("KS row click, toggle live %1").arg(bit(switchLive));
}

QString KillSwitchSetting::lockedText()
{
    return t("KillSwitch settings cannot be changed during an active connection",
             "Настройки KillSwitch нельзя изменить во время активного подключения");
}

QString KillSwitchSetting::explanation()
{
    return t("Enable to ensure network traffic goes through a secure VPN tunnel, preventing accidental "
             "exposure of your IP and DNS queries if the connection drops",
             "Включите, чтобы сетевой трафик шёл только через защищённый VPN-туннель и ваш IP и DNS-запросы "
             "не раскрывались случайно при обрыве соединения");
}

QString KillSwitchSetting::softTitle()
{
    return t("Soft KillSwitch", "Мягкий KillSwitch");
}

QString KillSwitchSetting::softSubtitle()
{
    return t("Internet access is blocked if the VPN disconnects unexpectedly",
             "Доступ в интернет блокируется, если VPN неожиданно отключится");
}

QString KillSwitchSetting::exceptionsTitle()
{
    return t("DNS Exceptions", "Исключения DNS");
}

QString KillSwitchSetting::exceptionsSubtitle()
{
    return t("DNS servers listed here will remain accessible when KillSwitch is active.",
             "DNS-серверы из этого списка останутся доступны, когда KillSwitch активен.");
}

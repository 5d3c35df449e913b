// A Hysteria 2 server entered by hand: the profile the form makes, the two
// required fields and the port range.
#include "gui/profiles/hysteria-form.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QTest>

using OrvoTest::json;

Q_DECLARE_METATYPE(HysteriaForm)

namespace {

HysteriaForm form(const char* address, const char* port, const char* password)
{
    HysteriaForm f;
    f.address = QString::fromUtf8(address);
    f.port = QString::fromUtf8(port);
    f.password = QString::fromUtf8(password);
    return f;
}

} // namespace

class TestHysteriaForm : public QObject
{
    Q_OBJECT

private slots:
    void profiles_data();
    void profiles();
};

void TestHysteriaForm::profiles_data()
{
    QTest::addColumn<HysteriaForm>("form");
    QTest::addColumn<int>("error");
    QTest::addColumn<QJsonObject>("profile");
    const int none = int(HysteriaFormError::None);
    QTest::newRow("address and password alone")
        << form("  hy.example.org ", "", " secret ") << none
        << json(R"({"protocol":"xray","xrayProtocol":"hysteria","serverIpv4AddrIn":"hy.example.org",
            "xrayServerPort":443,"xrayPassword":"secret","serverName":"hy.example.org","primaryDnsServer":"1.1.1.1"})");
    QTest::newRow("every field")
        << HysteriaForm{QStringLiteral("203.0.113.9"),     QStringLiteral(" 8443 "), QStringLiteral("pw"),
                        QStringLiteral("www.example.com"), QStringLiteral("ob"),     QStringLiteral("AA:BB"),
                        QStringLiteral(" Office ")}
        << none << json(R"({"protocol":"xray","xrayProtocol":"hysteria","serverIpv4AddrIn":"203.0.113.9",
            "xrayServerPort":8443,"xrayPassword":"pw","xraySni":"www.example.com","xrayObfsPassword":"ob",
            "xrayPinnedCert":"AA:BB","serverName":"Office","primaryDnsServer":"1.1.1.1"})");
    const int missing = int(HysteriaFormError::Missing);
    QTest::newRow("blank address") << form("   ", "", "pw") << missing << QJsonObject();
    QTest::newRow("blank password checked before the port")
        << form("h", "letters", " ") << missing << QJsonObject();
    const int port = int(HysteriaFormError::Port);
    QTest::newRow("letters") << form("h", "abc", "pw") << port << QJsonObject();
    QTest::newRow("70000") << form("h", "70000", "pw") << port << QJsonObject();
    QTest::newRow("0") << form("h", "0", "pw") << port << QJsonObject();
    QTest::newRow("65535") << form("h", "65535", "pw") << none
                           << json(R"({"protocol":"xray","xrayProtocol":"hysteria","serverIpv4AddrIn":"h",
            "xrayServerPort":65535,"xrayPassword":"pw","serverName":"h","primaryDnsServer":"1.1.1.1"})");
}

void TestHysteriaForm::profiles()
{
    QFETCH(HysteriaForm, form);
    QJsonObject profile;
    QTEST(int(hysteriaProfile(form, profile)), "error");
    QTEST(profile, "profile");
}

QTEST_GUILESS_MAIN(TestHysteriaForm)
#include "test-hysteria-form.moc"

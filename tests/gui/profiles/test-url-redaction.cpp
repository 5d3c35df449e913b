// Log lines about subscriptions name the host, never the path or query where
// providers put their tokens; Qt's own error texts quote whole URLs.
#include "gui/profiles/url-redaction.h"

#include <QTest>

class TestUrlRedaction : public QObject
{
    Q_OBJECT

private slots:
    void redacts_data();
    void redacts();
};

void TestUrlRedaction::redacts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Qt's HTTP error")
        << "Error transferring https://p.example:8443/sub/T0K?token=T0K - server replied: Not Found"
        << "Error transferring https://p.example:8443 - server replied: Not Found";
    QTest::newRow("redirect target with user info") << "Insecure redirect to http://u:T0K@q.example/T0K#x"
                                                    << "Insecure redirect to http://q.example";
    QTest::newRow("path quoted alone") << "Cannot open /sub/T0K for reading"
                                       << "Cannot open … for reading";
    QTest::newRow("no URL") << "Connection refused"
                            << "Connection refused";
}

void TestUrlRedaction::redacts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QUrl url("https://p.example:8443/sub/T0K?token=T0K");
    QCOMPARE(redactUrls(text, url), expected);
    QCOMPARE(logHost(url), QStringLiteral("p.example"));
}

QTEST_GUILESS_MAIN(TestUrlRedaction)
#include "test-url-redaction.moc"

// Share links to profiles: one table from link text to the exact profile or error text.
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/share-link-parsers.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QJsonDocument>
#include <QTest>

using OrvoTest::json;

namespace {

// Standard alphabet with padding unless told otherwise; callers pass the URL-safe options where
// the link format needs them. Base64 output is ASCII, so the Latin-1 conversion loses nothing.
QString base64(const QByteArray& bytes, QByteArray::Base64Options options = QByteArray::Base64Encoding)
{
    return QString::fromLatin1(bytes.toBase64(options));
}

// A vmess link is the Base64 of one whole JSON object, so rows state the JSON and leave the
// encoding to this helper.
QString vmess(const char* body)
{
    return QStringLiteral("vmess://") + base64(QByteArray(body));
}

// Wraps the payload as it is and does not compress it. Callers apply qCompress themselves, which
// lets a row pass raw JSON to provoke the refusal.
QString orvoLink(const QByteArray& payload)
{
    return QStringLiteral("orvo://") +
           base64(payload, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// The table runs through parseConfig(), so it also covers recognising the scheme. The other two
// tests call parseOrvoLink() directly.
class TestShareLinkParsers : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void orvoLinkRoundTrip();
    void orvoLinkRefusesHugePayload();
};

void TestShareLinkParsers::parses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("error");

    // pbk, sni, sid and flow reach the profile. fp, encryption and the name after # leave no key
    // behind, unlike in the trojan rows, where fp and the name are kept.
    const QString reality =
        "vless://11111111-2222-3333-4444-555555555555@vpn.example.org:8443"
        "?type=tcp&security=reality&pbk=PUBKEY&sni=www.example.com&sid=ab12&flow=xtls-rprx-vision"
        "&fp=chrome&encryption=none#My%20Server";
    QTest::newRow("vless reality") << reality
                                   << json(R"({"protocol":"xray","serverIpv4AddrIn":"vpn.example.org",
        "xrayServerPort":8443,"xrayUuid":"11111111-2222-3333-4444-555555555555","xrayFlow":"xtls-rprx-vision",
        "xrayPublicKey":"PUBKEY","xraySni":"www.example.com","xrayShortId":"ab12","primaryDnsServer":"1.1.1.1"})")
                                   << QString();
    // Scheme and transport match in any letter case. A link with no security parameter is accepted
    // and yields no xrayPublicKey.
    QTest::newRow("VLESS capitals, TCP, no port, tls")
        << "VLESS://id@h.example:443?type=TCP&sni=s.example"
        << json(R"({"protocol":"xray","serverIpv4AddrIn":"h.example",
        "xrayServerPort":443,"xrayUuid":"id","xraySni":"s.example","primaryDnsServer":"1.1.1.1"})")
        << QString();
    // The brackets around the IPv6 address are dropped, and a missing port becomes 443.
    QTest::newRow("vless no security no port")
        << "vless://id@[2001:db8::1]" << json(R"({"protocol":"xray","serverIpv4AddrIn":"2001:db8::1",
        "xrayServerPort":443,"xrayUuid":"id","primaryDnsServer":"1.1.1.1"})")
        << QString();
    // A missing sni leaves xraySni out instead of storing an empty string.
    QTest::newRow("vless reality without sni") << "vless://id@h.example?security=reality&pbk=K"
                                               << json(R"({"protocol":"xray","serverIpv4AddrIn":"h.example",
        "xrayServerPort":443,"xrayUuid":"id","xrayPublicKey":"K","primaryDnsServer":"1.1.1.1"})")
                                               << QString();
    // The transport is lowercased before it is compared, so WS is reported as 'ws'.
    QTest::newRow("vless ws") << "vless://id@h.example?type=WS" << QJsonObject()
                              << "vless: transport 'ws' is not supported (tcp only for now)";
    QTest::newRow("vless none") << "vless://id@h.example?security=none" << QJsonObject()
                                << "vless: security 'none' is not supported (reality/tls)";
    QTest::newRow("vless reality no pbk") << "vless://id@h.example?security=reality&sni=x" << QJsonObject()
                                          << "vless: reality link without pbk";
    // 99999 is above 65535, the highest port, so the URI is refused as a whole and no default port
    // steps in.
    QTest::newRow("vless bad port") << "vless://id@h.example:99999" << QJsonObject()
                                    << "vless: cannot parse URI";
    QTest::newRow("vless no host") << "vless://id@:443" << QJsonObject() << "vless: cannot parse URI";

    // The port may come as text: "8443" is stored as the number 8443. There is no net member, so
    // xrayNetwork falls back to tcp.
    QTest::newRow("vmess text port")
        << vmess(R"({"add":"m.example","port":"8443","id":"U","aid":2,"scy":"aes-128-gcm",
        "tls":"tls","sni":"s","fp":"chrome","path":"/p","host":"hh","ps":"Moscow"})")
        << json(R"({"protocol":"xray","xrayProtocol":"vmess","serverIpv4AddrIn":"m.example",
        "xrayServerPort":8443,"xrayUuid":"U","xrayAlterId":2,"xrayCipher":"aes-128-gcm","xrayNetwork":"tcp",
        "xrayTls":"tls","xraySni":"s","xrayFingerprint":"chrome","xrayPath":"/p","xrayHost":"hh",
        "serverName":"Moscow","primaryDnsServer":"1.1.1.1"})")
        << QString();
    // tls and ps are numbers here, not strings, so both are left out. A missing id becomes an
    // empty xrayUuid and a missing aid becomes 0, while a missing scy adds no key.
    QTest::newRow("vmess number port, numeric texts ignored")
        << vmess(R"({"add":"m.example","port":8443,"net":"ws","tls":1,"ps":7})")
        << json(
               R"({"protocol":"xray","xrayProtocol":"vmess","serverIpv4AddrIn":"m.example","xrayServerPort":8443,
        "xrayUuid":"","xrayAlterId":0,"xrayNetwork":"ws","primaryDnsServer":"1.1.1.1"})")
        << QString();
    // An empty object is treated like undecodable text, so "no address" is reported only when the
    // JSON has some member, as in the row with just a port.
    QTest::newRow("vmess empty object") << vmess("{}") << QJsonObject() << "vmess: cannot decode base64 JSON";
    QTest::newRow("vmess junk") << "vmess://!!!" << QJsonObject() << "vmess: cannot decode base64 JSON";
    QTest::newRow("vmess no add") << vmess(R"({"port":1})") << QJsonObject() << "vmess: no address";

    // The password is percent-decoded twice: pa%2525ss becomes pa%25ss, then pa%ss. xrayTls is tls
    // although the link has no security parameter.
    QTest::newRow("trojan")
        << "trojan://pa%2525ss@t.example:8443?type=grpc&sni=s.example&fp=firefox#Tro%20jan"
        << json(R"({"protocol":"xray","xrayProtocol":"trojan","serverIpv4AddrIn":"t.example",
        "xrayServerPort":8443,"xrayPassword":"pa%ss","xrayNetwork":"grpc","xrayTls":"tls","xraySni":"s.example",
        "xrayFingerprint":"firefox","serverName":"Tro jan","primaryDnsServer":"1.1.1.1"})")
        << QString();
    QTest::newRow("trojan no password") << "trojan://@t.example" << QJsonObject() << "trojan: no password";
    QTest::newRow("trojan bad") << "trojan://p@:1" << QJsonObject() << "trojan: cannot parse URI";

    // Only the part before @ is Base64. It is split at the first colon, so the method is
    // aes-256-gcm and the password keeps its own colon, pa:ss.
    QTest::newRow("ss sip002 base64")
        << "ss://" +
               base64("aes-256-gcm:pa:ss", QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
               "@s.example:8388/?plugin=x#Home%20SS"
        << json(R"({"protocol":"xray","xrayProtocol":"shadowsocks","serverIpv4AddrIn":"s.example",
        "xrayServerPort":0,"xrayMethod":"aes-256-gcm","xrayPassword":"pa:ss","serverName":"Home SS",
        "primaryDnsServer":"1.1.1.1"})")
        << QString();
    // The part before @ already contains a colon, so it is taken as plain text and
    // percent-decoded: p%2Bw becomes p+w.
    QTest::newRow("ss plain userinfo") << "ss://2022-blake3-aes-128-gcm:p%2Bw@s.example:8388?plugin=x"
                                       << json(R"({"protocol":"xray","xrayProtocol":"shadowsocks",
        "serverIpv4AddrIn":"s.example","xrayServerPort":8388,"xrayMethod":"2022-blake3-aes-128-gcm",
        "xrayPassword":"p+w","primaryDnsServer":"1.1.1.1"})")
                                       << QString();
    // In the legacy form method, password, host and port are all inside the Base64, and only the
    // name follows in the open. The name is percent-encoded UTF-8.
    QTest::newRow("ss legacy")
        << "ss://" + base64("chacha20-ietf-poly1305:se:cret@10.0.0.1:443") + "#%D0%94%D0%BE%D0%BC"
        << json(R"({"protocol":"xray","xrayProtocol":"shadowsocks","serverIpv4AddrIn":"10.0.0.1",
        "xrayServerPort":443,"xrayMethod":"chacha20-ietf-poly1305","xrayPassword":"se:cret","serverName":"Дом",
        "primaryDnsServer":"1.1.1.1"})")
        << QString();
    // Without an @ the text is tried as the legacy form. This row fails in decoding, while the
    // next one decodes well but has no colon to split at.
    QTest::newRow("ss legacy undecodable")
        << "ss://!!!!" << QJsonObject() << "ss: cannot decode legacy format";
    QTest::newRow("ss legacy no colon")
        << "ss://" + base64("method@host") << QJsonObject() << "ss: bad legacy format";
    // With an @ present, the part before it must be method:password, plain or in Base64; nocolon
    // is neither.
    QTest::newRow("ss bad userinfo") << "ss://nocolon@h:1" << QJsonObject() << "ss: bad userinfo";
    QTest::newRow("ss no port") << "ss://m:p@host" << QJsonObject() << "ss: no port";
    // The colon is there but the method before it is empty.
    QTest::newRow("ss incomplete") << "ss://:p@host:1" << QJsonObject() << "ss: incomplete";

    // One expected profile serves three spellings of the scheme, so hy2, hysteria2 and hysteria
    // must behave alike.
    const char* hysteria = R"({"protocol":"xray","xrayProtocol":"hysteria","serverIpv4AddrIn":"h.example",
        "xrayServerPort":443,"xrayPassword":"a%b","xraySni":"s","xrayObfsPassword":"o b","xrayPinnedCert":"AA:BB",
        "serverName":"Hy","primaryDnsServer":"1.1.1.1"})";
    // The password ends at the colon, so "ignored" is dropped, and a%2525b decodes twice to a%b.
    // Salamander is matched in any letter case, %3A in the pin becomes a colon, and the missing
    // port becomes 443.
    const QString hyTail =
        "a%2525b:ignored@h.example?sni=s&obfs=Salamander&obfs-password=o%20b&pinSHA256=AA%3ABB#Hy";
    QTest::newRow("hy2") << "hy2://" + hyTail << json(hysteria) << QString();
    QTest::newRow("hysteria2") << "hysteria2://" + hyTail << json(hysteria) << QString();
    QTest::newRow("hysteria") << "hysteria://" + hyTail << json(hysteria) << QString();
    QTest::newRow("hysteria other obfs") << "hy2://a@h.example:1?obfs=none&obfs-password=x"
                                         << json(R"({"protocol":"xray","xrayProtocol":"hysteria",
        "serverIpv4AddrIn":"h.example","xrayServerPort":1,"xrayPassword":"a","primaryDnsServer":"1.1.1.1"})")
                                         << QString();
    // A port list is not a valid URI port, so the link is refused instead of using the first port.
    QTest::newRow("hysteria port list")
        << "hy2://a@h.example:443,8443" << QJsonObject() << "hysteria: cannot parse URI";
    QTest::newRow("hysteria no auth") << "hy2://h.example" << QJsonObject() << "hysteria: no auth password";

    const QByteArray profile = R"({"protocol":"openvpn","plane_awg":{"Jc":4},"serverName":"Shared"})";
    // Compresses the indented form of the profile; the objects are compared, so whitespace in the
    // payload does not matter.
    QTest::newRow("orvo") << orvoLink(qCompress(QJsonDocument::fromJson(profile).toJson(), 8))
                          << json(profile.constData()) << QString();
    // Padding, a capital scheme and another compression level than the row above must not matter.
    QTest::newRow("orvo padded capitals")
        << "ORVO://" + base64(qCompress(profile), QByteArray::Base64UrlEncoding) << json(profile.constData())
        << QString();
    // Four Base64 characters carry three bytes, so the compressed stream loses its end and cannot
    // be unpacked completely.
    const QString good = orvoLink(qCompress(profile, 8));
    QTest::newRow("orvo cut") << good.left(good.size() - 4) << QJsonObject()
                              << "orvo:// payload is not a compressed ORVO config";
    QTest::newRow("orvo not compressed")
        << orvoLink(profile) << QJsonObject() << "orvo:// payload is not a compressed ORVO config";
    // Only members this system knows survive; a full-access link keeps its SSH members.
    const QByteArray unknown = R"({"serverIpv4AddrIn":"vpn.example.org","sshPassword":"pw","sshUser":"root",
        "evil":"x","plane_awg":{"Jc":4,"junk":1},"plane_other":{"Jc":4},"xrayUuid":"u","ovpnInstalled":true})";
    // The filter works at both levels: evil and plane_other go whole, while plane_awg stays and
    // loses only junk.
    QTest::newRow("orvo unknown keys") << orvoLink(qCompress(unknown, 8))
                                       << json(R"({"serverIpv4AddrIn":"vpn.example.org","sshPassword":"pw",
        "sshUser":"root","plane_awg":{"Jc":4},"xrayUuid":"u","ovpnInstalled":true})")
                                       << QString();
    // The payload unpacks and is valid JSON, but an array is no profile, so the error differs from
    // that of a damaged payload.
    QTest::newRow("orvo array") << orvoLink(qCompress("[1,2]")) << QJsonObject()
                                << "orvo:// payload is not a JSON config";
}

void TestShareLinkParsers::parses()
{
    QFETCH(QString, link);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);
    QJsonObject profile;
    QString got;
    const bool ok = parseConfig(link, profile, got);
    // The text is compared before the return value so that a failing row shows the parser's own
    // message.
    QCOMPARE(got, error);
    // Return value and error text must agree: success leaves the text empty and a refusal always
    // gives one.
    QCOMPARE(ok, error.isEmpty());
    if (ok) QCOMPARE(profile, expected);
}

// Covers value types and characters that the table does not, such as angle brackets, a boolean and
// a key ending in =. These keys, nested ones too, must pass the filter for known members.
void TestShareLinkParsers::orvoLinkRoundTrip()
{
    const QJsonObject shared =
        json(R"({"privateKey":"k=","serverPort":51820,"I1":"<b 0x01>","random_trailers":true,
        "plane_wireguard":{"deviceIpv4Address":"10.8.1.2/32"},"wgInstalled":true})");
    QJsonObject profile;
    QString error;
    QVERIFY(parseOrvoLink(orvoLink(qCompress(QJsonDocument(shared).toJson(QJsonDocument::Indented), 8)),
                          profile, error));
    QCOMPARE(profile, shared);
}

void TestShareLinkParsers::orvoLinkRefusesHugePayload()
{
    // Highly compressible: a few KiB that would inflate far past the ceiling.
    const QByteArray huge = "{\"a\":\"" + QByteArray(kMaxOrvoPayloadBytes + 1, 'x') + "\"}";
    // The text is nine bytes over the limit: six before the filler, one extra x and two after it.
    // qCompress puts the unpacked length in front of the stream as four big-endian bytes, so this
    // first attempt states its true size.
    QByteArray packed = qCompress(huge, 9);
    QJsonObject profile;
    QString error;
    QVERIFY(!parseOrvoLink(orvoLink(packed), profile, error));
    QCOMPARE(error, QStringLiteral("orvo:// payload is not a compressed ORVO config"));
    // The stated length lies: the stream is still cut off at the ceiling.
    packed[0] = packed[1] = packed[2] = 0;
    // The four length bytes now read 0, 0, 0, 16 and claim a 16-byte result, while the stream
    // behind them is unchanged. A check of the stated length alone would let this through.
    packed[3] = 16;
    QVERIFY(!parseOrvoLink(orvoLink(packed), profile, error));
    // A refused link must leave nothing in the caller's profile.
    QVERIFY(profile.isEmpty());
}

QTEST_GUILESS_MAIN(TestShareLinkParsers)
#include "test-share-link-parsers.moc"

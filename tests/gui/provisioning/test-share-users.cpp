// Separate users: the id table, the orvo-server command lines, how the tool's
// answer is read, and the text for each exit code of a failed add.
#include "gui/provisioning/share-users.h"
#include "gui/provisioning/ssh-error-texts.h"

#include <QtTest>

// Runs tables of inputs through the free functions that name, add, remove and report on share
// users, with no server and no network. Qt Test pairs a slot with the slot of the same name plus
// "_data" and runs it once for each row, so a new case is a new row, not new code. The tables lean
// on one another: ids made from names must also pass the validity check, and that check in turn
// decides whether a command line is built at all. No state is kept between rows.
class TestShareUsers : public QObject
{
    Q_OBJECT
private slots:
    void userIds_data();
    void userIds();
    void validIds_data();
    void validIds();
    void commands_data();
    void commands();
    void addOutput_data();
    void addOutput();
    void errorTexts_data();
    void errorTexts();
};

// Expected ids are written out in full, so a change to the letter table or the cutting rules shows
// up here. Attempt 0 is the bare id and attempt n adds "-" and n + 1, so a second try gives
// "anna-2".
void TestShareUsers::userIds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<QString>("id");
    QTest::newRow("cyrillic") << QString::fromUtf8("Мама") << 0 << "mama";
    QTest::newRow("blanks around") << "  Ivan Petrov  " << 0 << "ivan-petrov";
    // Three characters, blank, "&" and blank, shrink to one dash.
    QTest::newRow("shch and yo, punctuation run") << QString::fromUtf8("Щука & Ёж") << 0 << "shchuka-ezh";
    // The hard sign adds no letter at all, so five letters in give four out.
    QTest::newRow("hard and soft signs") << QString::fromUtf8("Объём") << 0 << "obem";
    QTest::newRow("ukrainian letters") << QString::fromUtf8("Їжак Ґава Єва") << 0 << "izhak-gava-eva";
    // When nothing usable is left the id falls back to "client", so the result is not empty.
    QTest::newRow("only punctuation") << "!!!" << 0 << "client";
    QTest::newRow("unmapped letters") << QString::fromUtf8("日本") << 0 << "client";
    // The emoji is two UTF-16 units in a QString, yet one dash comes out.
    QTest::newRow("emoji") << QString::fromUtf8("a\U0001F600b") << 0 << "a-b";
    // A leading underscore or dot is kept behind a "u-" prefix, while leading dashes are dropped
    // without one.
    QTest::newRow("underscore first") << "_x" << 0 << "u-_x";
    QTest::newRow("dot first") << ".hidden" << 0 << "u-.hidden";
    QTest::newRow("leading dashes only") << "--anna" << 0 << "anna";
    QTest::newRow("trailing dots and dashes") << "anna.-." << 0 << "anna";
    QTest::newRow("slash") << "a/b\\c" << 0 << "a-b-c";
    QTest::newRow("attempt 1") << QString::fromUtf8("Анна") << 1 << "anna-2";
    QTest::newRow("attempt 2") << QString::fromUtf8("Анна") << 2 << "anna-3";
    QTest::newRow("attempt 3") << QString::fromUtf8("Анна") << 3 << "anna-4";
    // The suffix counts towards the limit of 40: the base is cut to 38 letters so that "-2" still
    // fits. Cutting after adding the suffix would lose the number, and the retry would ask for the
    // same id again.
    QTest::newRow("45 letters, attempt 1") << QString(45, 'a') << 1 << QString(38, 'a') + "-2";
    QTest::newRow("45 letters") << QString(45, 'a') << 0 << QString(40, 'a');
    // Here 39 letters, a dash and "b" make 41 characters. The cut at 40 leaves a dash at the end,
    // which has to go too, so 39 remain.
    QTest::newRow("cut before a dash") << QString(39, 'a') + " b" << 0 << QString(39, 'a');
    // The limit applies to the Latin text: 30 letters become 120 characters, and the first 40 are
    // "shch" ten times.
    QTest::newRow("long cyrillic") << QString(30, QChar(0x0449)) << 0 << QString("shch").repeated(10);
}

void TestShareUsers::userIds()
{
    QFETCH(QString, name);
    QFETCH(int, attempt);
    QFETCH(QString, id);
    const QString got = shareUserId(name, attempt);
    QCOMPARE(got, id);
    // Whatever the name was, the id must be one the command builders accept; this ties the two
    // functions together row by row.
    QVERIFY(isValidShareUserId(got));
}

// The check is wider than what the id maker produces: capitals pass here although made ids come
// out in lower case. Length is tested on both sides of the limit, 40 and 41.
void TestShareUsers::validIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "anna-2" << true;
    QTest::newRow("capitals") << "Anna_B.c" << true;
    QTest::newRow("digit first") << "2anna" << true;
    QTest::newRow("40") << QString(40, 'a') << true;
    QTest::newRow("41") << QString(41, 'a') << false;
    QTest::newRow("empty") << "" << false;
    // Refused because a command-line tool may read a word that starts with a dash as an option.
    QTest::newRow("dash first") << "-x" << false;
    QTest::newRow("blank") << "a b" << false;
    // A shell ends a command at the semicolon, so this id would turn one command into two.
    QTest::newRow("shell") << "a;reboot" << false;
    QTest::newRow("non-ascii") << QString::fromUtf8("анна") << false;
}

void TestShareUsers::validIds()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QCOMPARE(isValidShareUserId(id), valid);
}

// The id stands in the command without quotes, so the builders depend on the id check; an id that
// fails it gives an empty string, not a quoted one. The first two protocols manage a "peer" and
// the other three a "user", and adding takes "--id" while removing takes the bare id.
void TestShareUsers::commands_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("remove");
    QTest::newRow("awg") << "awg"
                         << "anna"
                         << "orvo-server awg peer add --id anna"
                         << "orvo-server awg peer rm anna";
    // The protocol name and the word in the command differ here: "wireguard" becomes "wg".
    QTest::newRow("wireguard") << "wireguard"
                               << "anna"
                               << "orvo-server wg peer add --id anna"
                               << "orvo-server wg peer rm anna";
    QTest::newRow("xray") << "xray"
                          << "a.b"
                          << "orvo-server xray user add --id a.b"
                          << "orvo-server xray user rm a.b";
    QTest::newRow("ipsec") << "ipsec"
                           << "x"
                           << "orvo-server ipsec user add --id x"
                           << "orvo-server ipsec user rm x";
    QTest::newRow("openvpn") << "openvpn"
                             << "x_1"
                             << "orvo-server openvpn user add --id x_1"
                             << "orvo-server openvpn user rm x_1";
    QTest::newRow("no users for hysteria") << "hysteria"
                                           << "anna"
                                           << ""
                                           << "";
    QTest::newRow("case-sensitive id") << "AWG"
                                       << "anna"
                                       << ""
                                       << "";
    QTest::newRow("invalid id") << "awg"
                                << "a;reboot"
                                << ""
                                << "";
    QTest::newRow("empty id") << "xray"
                              << ""
                              << ""
                              << "";
}

void TestShareUsers::commands()
{
    QFETCH(QString, protocol);
    QFETCH(QString, id);
    QFETCH(QString, add);
    QFETCH(QString, remove);
    QCOMPARE(userAddCommand(protocol, id), add);
    QCOMPARE(userRemoveCommand(protocol, id), remove);
    // Uses the fixed id "anna" rather than the row's id, so that rows with a refused id still test
    // the protocol alone: "awg" with "a;reboot" has no command but does support users.
    QCOMPARE(supportsShareUsers(protocol), !userAddCommand(protocol, "anna").isEmpty());
}

void TestShareUsers::addOutput_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("ok");
    // A complete answer for a peer, shared by several rows. The two raw literals are joined by the
    // compiler into one JSON object.
    const QByteArray peer = R"({"id":"a","privateKey":"k","presharedKey":"p","address":"10.8.2.3/32",)"
                            R"("gateway":"10.8.2.1","publicKey":"P"})";
    QTest::newRow("awg") << "awg" << peer << true;
    QTest::newRow("awg with noise around") << "awg"
                                           << "[ORVO] ready\n" + peer + "\ntrailer" << true;
    QTest::newRow("awg missing gateway")
        << "awg"
        << QByteArray(R"({"id":"a","privateKey":"k","presharedKey":"p","address":"x","publicKey":"P"})")
        << false;
    // A key that is present but empty counts as missing. The copy is needed because replace()
    // changes the array it is called on.
    QTest::newRow("wireguard empty key")
        << "wireguard" << QByteArray(peer).replace(R"("k")", R"("")") << false;
    QTest::newRow("xray") << "xray" << QByteArray(R"({"id":"a","uuid":"u"})") << true;
    // The value must be a JSON string; a number under the right name is refused.
    QTest::newRow("xray number uuid") << "xray" << QByteArray(R"({"id":"a","uuid":5})") << false;
    // An "error" field wins even when the fields of a finished user are there as well.
    QTest::newRow("xray with error") << "xray" << QByteArray(R"({"id":"a","uuid":"u","error":"x"})") << false;
    QTest::newRow("ipsec") << "ipsec" << QByteArray(R"({"id":"a","ipsecUser":"a","ipsecPass":"p"})") << true;
    QTest::newRow("openvpn") << "openvpn" << QByteArray(R"({"id":"a","ovpnBase64":"Y2E="})") << true;
    QTest::newRow("no object") << "xray" << QByteArray("done") << false;
    // There is a closing brace and an opening one, but in the wrong order, so no object can be cut
    // out between them.
    QTest::newRow("brace order") << "xray" << QByteArray(R"(} {"id":"a")") << false;
    // Accepted, since the object inside the brackets is found just as it is between lines of
    // noise.
    QTest::newRow("array") << "xray" << QByteArray(R"([{"id":"a","uuid":"u"}])") << true;
    QTest::newRow("unknown protocol") << "hysteria" << QByteArray(R"({"id":"a"})") << false;
}

void TestShareUsers::addOutput()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, output);
    QFETCH(bool, ok);
    // The marker shows what happens to the caller's object: a good answer replaces it whole, so
    // the marker is gone, and a refused one leaves it as it was.
    QJsonObject result{{"untouched", true}};
    QCOMPARE(parseUserAddOutput(protocol, output, result), ok);
    QCOMPARE(result.contains("untouched"), !ok);
    if (ok) QCOMPARE(result.value("id").toString(), QString("a"));
}

// The exit-code table of a failed add, and where "not found" may come from.
void TestShareUsers::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("text");
    // Expected texts come from the same functions the program uses, so the rows test which text is
    // chosen, not its wording.
    const QString cannot = cannotManageUsersText();
    // A shell exits with 127 when it cannot find the command.
    QTest::newRow("127 no tool") << 127 << ""
                                 << "sh: 1: orvo-server: not found" << cannot;
    QTest::newRow("4 not installed") << 4 << R"({"error":"wg is not installed on this server"})"
                                     << "wg is not installed on this server" << cannot;
    // The tool's own JSON says it, in mixed case, so the match must ignore case.
    QTest::newRow("tool says not found") << 1 << R"({"error":"Peer Not Found"})"
                                         << "" << cannot;
    // The same words on stderr without JSON come from the ssh client, whose own failures exit with
    // 255; they speak of the host and must not be taken for a missing tool.
    QTest::newRow("ssh says not found, no json")
        << 255 << ""
        << "ssh: Could not resolve hostname h.example: Name or service not found"
        << sshUserMessage("ssh: Could not resolve hostname h.example: Name or service not found");
    QTest::newRow("plink host not found")
        << 1 << ""
        << "FATAL ERROR: Host does not exist / not found" << couldNotReachText();
    // The tool's message is passed on word for word inside the text.
    QTest::newRow("3 in use, fifth time") << 3 << R"({"error":"peer anna-4 already exists"})"
                                          << "" << userNotCreatedText("peer anna-4 already exists");
    // The JSON error is picked up from stderr too when stdout is empty.
    QTest::newRow("json error on stderr")
        << 1 << ""
        << "{\"error\":\"cannot make keys\"}" << userNotCreatedText("cannot make keys");
    // The full line and the short "Permission denied" must lead to the same message, so the user
    // name and address in the line do not matter.
    QTest::newRow("refused password")
        << 255 << ""
        << "root@192.0.2.1: Permission denied (password)." << sshUserMessage("Permission denied");
    QTest::newRow("no credentials") << -1 << ""
                                    << "" << couldNotReachText();
    // The exit code reports success but "{}" names no user, so it is still shown as a failed add.
    QTest::newRow("0 with an unusable answer") << 0 << "{}"
                                               << "" << userNotCreatedText(unexpectedAnswerText());
}

void TestShareUsers::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, text);
    QCOMPARE(shareUserErrorText(code, out, err), text);
}

// Starts a QCoreApplication without a GUI, which is enough as no widget is made. The moc file is
// included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestShareUsers)
#include "test-share-users.moc"

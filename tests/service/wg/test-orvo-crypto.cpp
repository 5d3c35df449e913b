// The primitives against their standards' vectors and, on random inputs,
// against libsodium and OpenSSL (references only, never linked into the engine).
#include "service/wg/engine/orvo-crypto.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <openssl/evp.h>
#include <sodium.h>

namespace OrvoCrypto {
// Repeated declarations have to match the definitions parameter for parameter. C++ tells functions
// apart by their parameter types, so a declaration that has drifted names another function and
// fails at link time.
void poly1305ForTest(uint8_t tag[16], const uint8_t* m, size_t len, const uint8_t key[32]);
void hchacha20ForTest(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16]);
int chachaBestLevelForTest();
// The level selects the code path and counter is the number of the first 64-byte block, so a
// stream can be entered in the middle.
void chacha20XorAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32],
                               const uint8_t nonce[12], uint32_t counter);
bool sealAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad,
                        size_t adLen, const uint8_t key[32], const uint8_t nonce[12]);
// Here len counts ciphertext plus the 16-byte tag, while the seal counterpart takes the plaintext
// length alone. The tests pass len + 16 to open and len to seal.
bool openAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad,
                        size_t adLen, const uint8_t key[32], const uint8_t nonce[12]);
void poly1305AtLevelForTest(int level, uint8_t tag[16], const uint8_t* m, size_t len, const uint8_t key[32]);
int x25519BestLevelForTest();
bool x25519AtLevelForTest(int level, uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32]);
} // namespace OrvoCrypto

namespace {

// This overload also accepts temporaries. In a call such as u8(hex("...")) the array lives until
// the end of the full expression, so the pointer holds for that call but must not be stored.
const uint8_t* u8(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}
// data() detaches a shared QByteArray first, so writing through the pointer never reaches a copy
// that shared its buffer. A second call on the same array finds it already unshared and returns
// the same address, which is what the in-place calls rely on.
uint8_t* u8(QByteArray& b)
{
    return reinterpret_cast<uint8_t*>(b.data());
}
// Adjacent literals are joined before the call, so a long vector can be split over source lines.
// Two digits make one byte: 64 digits give 32 bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Inputs come from the engine's own generator and no seed is passed, so a failing input cannot be
// regenerated. A random test should therefore report enough in its failure message to identify the
// case.
QByteArray randomBytes(int n)
{
    QByteArray b(n, 0);
    OrvoCrypto::randomBytes(u8(b), n);
    return b;
}

// Builds n consecutive byte values, as the standards' key listings use them: counting(0x80, 32)
// gives 80 to 9f.
QByteArray counting(int from, int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(from + i);
    return b;
}

// The text is 114 bytes, one whole 64-byte ChaCha20 block and a 50-byte tail. The cipher and both
// AEAD vectors use it, so changing one character breaks all of them.
const QByteArray kSunscreen =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
    "would be it.";

// An empty key selects the unkeyed hash. The result buffer is exactly outLen bytes, so this helper
// is for valid lengths; the refused ones are tested by calling the engine directly.
QByteArray blake2s(const QByteArray& in, int outLen = 32, const QByteArray& key = {})
{
    QByteArray out(outLen, 0);
    OrvoCrypto::blake2s(u8(out), outLen, u8(in), in.size(), u8(key), key.size());
    return out;
}

// This EVP digest is the unkeyed 32-byte form only. Other output lengths and keys need the MAC
// interface, which has its own test.
QByteArray opensslBlake2s(const QByteArray& in)
{
    QByteArray out(32, 0);
    unsigned len = 32;
    EVP_Digest(in.constData(), in.size(), u8(out), &len, EVP_blake2s256(), nullptr);
    return out;
}

// The sequence generator of the self test in RFC 7693 Appendix E.
QByteArray selfTestSequence(int len, uint32_t seed)
{
    QByteArray out(len, 0);
    // A Fibonacci sequence modulo 2^32. The unsigned type matters, because the sums are meant to
    // wrap.
    uint32_t a = 0xDEAD4BAD * seed, b = 1;
    for (int i = 0; i < len; ++i) {
        const uint32_t t = a + b;
        a = b;
        b = t;
        // The top byte of each term is kept. With seed 1 the first sum is 0xDEAD4BAD + 1 =
        // 0xDEAD4BAE, so the first byte is 0xDE.
        out[i] = char(t >> 24);
    }
    return out;
}

// The code paths: one block at a time, four blocks (SSE2), eight (AVX2).
constexpr int kLevels[] = {0, 1, 2};

// 1048589 bytes. The cross-check tests allocate one random buffer of this size and use prefixes of
// it, so no length in the list below may exceed it.
constexpr int kLongestCheck = (1 << 20) + 13;

// Every length up to 2048 and a few long ones, where the paths change gear
// (stitched and split runs, odd tails, a mebibyte).
QList<int> crossCheckLengths()
{
    // The dense part of the list: each message size from empty to 2048 bytes, so block boundaries
    // are met exactly, one byte short and one byte over.
    QList<int> lengths;
    for (int len = 0; len <= 2048; ++len)
        lengths << len;
    for (int k = 1; k <= 10; ++k) // past 2 KiB, each count of blocks modulo ten and a tail
        lengths << 2048 + 17 * k;
    return lengths << 4095 << 4096 << 4097 << 4160 << 8191 << 65535 << 65536 << 100003 << 262147 << (1 << 20)
                   << kLongestCheck;
}

// Mostly short, now and then past the vector and split thresholds.
int randomAdLength(int len)
{
    // The choice follows the message length, so long associated data meets lengths 0, 64, 128 and
    // so on, with 2048 to 4199 bytes. Other lengths get 0 to 299 bytes; the upper bound of
    // bounded() is excluded.
    return len % 64 == 0 ? QRandomGenerator::global()->bounded(2048, 4200)
                         : QRandomGenerator::global()->bounded(300);
}

// The success flag is dropped here. Tests that care whether a point is refused call the engine
// function themselves.
QByteArray x25519(const QByteArray& k, const QByteArray& u)
{
    QByteArray out(32, 0);
    OrvoCrypto::x25519(u8(out), u8(k), u8(u));
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase first; if that one
// fails, none of the others run. A slot ending in _data is not a test of its own: it fills the
// table whose rows are fed one by one to the slot with the same name without the suffix.
class TestOrvoCrypto : public QObject
{
    Q_OBJECT
private slots:
    // sodium_init returns 0 the first time, 1 when the library is already initialised and -1 on
    // failure, so both 0 and 1 must pass. It has to run before the other libsodium calls.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void blake2sVectors();
    void blake2sLengths_data();
    void blake2sLengths();
    void blake2sAgreesWithOpenssl();
    void keyedBlake2sAgreesWithOpenssl();
    void hmacAndKdf();
    void chacha20Vectors();
    void poly1305Vector();
    void chacha20PathsAgree();
    void poly1305PathsAgree();
    void aeadPathsAgree();
    void aeadVector();
    void aeadTamper_data();
    void aeadTamper();
    void aeadLengths();
    void aeadAgreesWithReferences();
    void xchachaVector();
    void xchachaAgreesWithSodium();
    void x25519Vectors();
    void x25519Iterated();
    void x25519LowOrder_data();
    void x25519LowOrder();
    void x25519AgreesWithReferences();
    void x25519PathsAgree_data();
    void x25519PathsAgree();
    void publicKeyMatchesWgTool();
};

void TestOrvoCrypto::blake2sVectors()
{
    QCOMPARE(blake2s("abc").toHex(),
             QByteArray("508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"));
    // RFC 7693 Appendix E: one hash over the digests of many lengths, keyed and unkeyed.
    QByteArray all;
    // The order of the loops and of the two appends is part of the vector. The 48 digests, 1152
    // bytes together, are hashed once more, so swapping the keyed and unkeyed append would change
    // the final value even if each digest were right.
    for (int outLen : {16, 20, 28, 32}) {
        for (int inLen : {0, 3, 64, 65, 255, 1024}) {
            // The length doubles as the seed, so inputs of different lengths are not simply
            // prefixes of one another.
            const QByteArray in = selfTestSequence(inLen, inLen);
            all += blake2s(in, outLen);
            all += blake2s(in, outLen, selfTestSequence(outLen, outLen));
        }
    }
    QCOMPARE(blake2s(all).toHex(),
             QByteArray("6a411f08ce25adcdfb02aba641451cec53c598b24f4fc787fbdc88797f4c1dfe"));
}

void TestOrvoCrypto::blake2sLengths_data()
{
    QTest::addColumn<int>("outLen");
    QTest::addColumn<int>("keyLen");
    // Tells whether the call is expected to touch the output at all. The rows sit on both sides of
    // the limits: output lengths 0 and 33 and a key of 65 bytes are refused, output length 1 and a
    // key of 64 are accepted.
    QTest::addColumn<bool>("writes");
    QTest::newRow("out 0") << 0 << 0 << false;
    QTest::newRow("out 33") << 33 << 0 << false;
    QTest::newRow("key 65") << 32 << 65 << false;
    QTest::newRow("out 1") << 1 << 0 << true;
    QTest::newRow("key 64") << 16 << 64 << true;
}

void TestOrvoCrypto::blake2sLengths()
{
    QFETCH(int, outLen);
    QFETCH(int, keyLen);
    QFETCH(bool, writes);
    // The buffer is longer than the largest length requested, 33, so a write past the requested
    // end lands in the fill pattern, where it can be seen, and not outside the array.
    QByteArray out(40, '\x55');
    const QByteArray key(keyLen, 'k');
    OrvoCrypto::blake2s(u8(out), outLen, u8(kSunscreen), kSunscreen.size(), u8(key), keyLen);
    // For a refused length the whole buffer must still hold the pattern. Text and keys are fixed,
    // so even the row that writes a single byte gives the same outcome on each run.
    QCOMPARE(out != QByteArray(40, '\x55'), writes);
    // For an accepted length the bytes behind the digest must be untouched: with outLen 16 the 24
    // bytes from offset 16 are compared. Refused rows pass through !writes, since the line above
    // has already checked all 40 bytes.
    QCOMPARE(out.mid(qMax(outLen, 0)) == QByteArray(40 - qMax(outLen, 0), '\x55') || !writes, true);
}

void TestOrvoCrypto::blake2sAgreesWithOpenssl()
{
    // 63, 64 and 65 surround the 64-byte block. A message that ends exactly on a block must still
    // be compressed with the final flag, and 128 checks that again after an earlier block.
    for (int len : {0, 1, 63, 64, 65, 128, 1000, 4097}) {
        const QByteArray in = randomBytes(len);
        QCOMPARE(blake2s(in).toHex(), opensslBlake2s(in).toHex());
    }
}

void TestOrvoCrypto::keyedBlake2sAgreesWithOpenssl()
{
    // The fetch returns null when no loaded provider offers this MAC, and the test is then
    // skipped, not failed.
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "BLAKE2SMAC", nullptr);
    if (!mac) QSKIP("OpenSSL has no BLAKE2SMAC here");
    // 32 bytes is the longest key that BLAKE2s defines, so the comparison with OpenSSL stops
    // there.
    for (int keyLen : {1, 16, 32}) {
        for (int outLen : {16, 32}) {
            const QByteArray key = randomBytes(keyLen), in = randomBytes(100 + keyLen);
            // The parameter list keeps a pointer to this variable, not its value, so it has to
            // stay alive until EVP_MAC_init has read it. The output length is mixed into the
            // hash's starting state: a 16-byte MAC is not a truncated 32-byte one.
            size_t size = size_t(outLen);
            OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t("size", &size), OSSL_PARAM_construct_end()};
            EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
            QByteArray ref(outLen, 0);
            size_t written = 0;
            QVERIFY(EVP_MAC_init(ctx, u8(key), key.size(), params));
            QVERIFY(EVP_MAC_update(ctx, u8(in), in.size()));
            QVERIFY(EVP_MAC_final(ctx, u8(ref), &written, ref.size()));
            EVP_MAC_CTX_free(ctx);
            QCOMPARE(blake2s(in, outLen, key).toHex(), ref.toHex());
        }
    }
    EVP_MAC_free(mac);
}

// HMAC against its definition over our BLAKE2s; the KDF chain against HMAC.
void TestOrvoCrypto::hmacAndKdf()
{
    // 64 and 65 bracket the HMAC block size. A 64-byte key is used as it is, a 65-byte key is
    // first hashed to 32 bytes, and both are then brought to 64 bytes with zeros.
    for (int keyLen : {0, 32, 64, 65, 100}) {
        for (int dataLen : {0, 1, 33, 64, 200}) {
            const QByteArray key = randomBytes(keyLen), data = randomBytes(dataLen);
            QByteArray k = keyLen > 64 ? blake2s(key) : key;
            k.append(QByteArray(64 - k.size(), 0));
            QByteArray ipad = k, opad = k;
            for (int i = 0; i < 64; ++i) {
                ipad[i] = char(ipad[i] ^ 0x36);
                opad[i] = char(opad[i] ^ 0x5c);
            }
            // The inner hash covers ipad and the data, the outer one opad and the inner digest.
            // Both pads come from the same padded key, so that padding has to be finished before
            // the XOR loop.
            const QByteArray expected = blake2s(opad + blake2s(ipad + data));
            QByteArray out(32, 0);
            OrvoCrypto::hmacBlake2s(u8(out), u8(key), keyLen, u8(data), dataLen);
            QCOMPARE(out.toHex(), expected.toHex());
        }
    }
    // Uses the engine's HMAC, which the loop above has just compared with the definition, so the
    // KDF checks below rest on a tested base.
    auto hmac = [](const QByteArray& key, const QByteArray& data) {
        QByteArray out(32, 0);
        OrvoCrypto::hmacBlake2s(u8(out), u8(key), key.size(), u8(data), data.size());
        return out;
    };
    const QByteArray ck = randomBytes(32);
    const QByteArray tau0 = hmac(ck, {});
    // Each output is the HMAC of the previous output followed by a one-byte index, all under tau0;
    // the first has no predecessor and covers the index alone.
    const QByteArray t1 = hmac(tau0, "\x01"), t2 = hmac(tau0, t1 + '\x02'), t3 = hmac(tau0, t2 + '\x03');
    QByteArray a(32, 0), b(32, 0), c(32, 0), inPlace = ck;
    OrvoCrypto::kdf3(u8(a), u8(b), u8(c), u8(ck), 32, nullptr, 0);
    QCOMPARE(a + b + c, t1 + t2 + t3);
    // The chaining key is input and first output at once. The KDF must have finished reading the
    // key before it stores the first output, or the results would no longer match t1 and t2.
    OrvoCrypto::kdf2(u8(inPlace), u8(b), u8(inPlace), 32, nullptr, 0);
    QCOMPARE(inPlace + b, t1 + t2);
    OrvoCrypto::kdf1(u8(a), u8(ck), 32, nullptr, 0);
    QCOMPARE(a, t1);
}

void TestOrvoCrypto::chacha20Vectors()
{
    const QByteArray key = counting(0, 32);
    // RFC 8439 2.3.2: one block at counter 1.
    QByteArray block(64, 0);
    // XORing into a zero block leaves the bare keystream, which is what the standard lists for the
    // block function. Input and output are the same buffer here.
    OrvoCrypto::chacha20Xor(u8(block), u8(block), 64, u8(key), u8(hex("000000090000004a00000000")), 1);
    QCOMPARE(block.toHex(), hex("10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
                                "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e")
                                .toHex());
    // RFC 8439 2.4.2: the sunscreen text from counter 1.
    QByteArray out(kSunscreen.size(), 0);
    OrvoCrypto::chacha20Xor(u8(out), u8(kSunscreen), out.size(), u8(key), u8(hex("000000000000004a00000000")),
                            1);
    QCOMPARE(out.toHex(), hex("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
                              "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
                              "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
                              "5af90bbf74a35be6b40b8eedf2785e42874d")
                              .toHex());
    // Every split of a long stream agrees with one pass (vector and scalar paths meet).
    const QByteArray nonce = randomBytes(12), plain = randomBytes(2000);
    QByteArray whole(plain.size(), 0);
    OrvoCrypto::chacha20Xor(u8(whole), u8(plain), plain.size(), u8(key), u8(nonce), 7);
    // The counter advances by one per 64 bytes, so a stream can be resumed only at a block
    // boundary. With blocks = 8 the first call covers 512 bytes from counter 7 and the second
    // covers the other 1488 from counter 15. The 2000 bytes end in a 16-byte partial block.
    for (int blocks : {1, 4, 8, 9}) {
        // This copy shares its buffer with plain until u8 detaches it, so each round starts from
        // the unmodified text.
        QByteArray parts = plain;
        OrvoCrypto::chacha20Xor(u8(parts), u8(parts), 64 * blocks, u8(key), u8(nonce), 7);
        OrvoCrypto::chacha20Xor(u8(parts) + 64 * blocks, u8(parts) + 64 * blocks, parts.size() - 64 * blocks,
                                u8(key), u8(nonce), 7 + blocks);
        QCOMPARE(parts, whole);
    }
}

void TestOrvoCrypto::poly1305Vector()
{
    // The first 16 bytes are the multiplier r, the last 16 the value s added at the end. The
    // 34-byte message makes two whole 16-byte blocks and a 2-byte tail, so the padding of a short
    // block is covered as well.
    const QByteArray key = hex("85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b");
    const QByteArray msg = "Cryptographic Forum Research Group";
    QByteArray tag(16, 0);
    OrvoCrypto::poly1305ForTest(u8(tag), u8(msg), msg.size(), u8(key));
    QCOMPARE(tag.toHex(), QByteArray("a8061dc1305136c6c22b8baf0c0127a9"));
}

// Each vector path against the plain one on random inputs, in place and not.
void TestOrvoCrypto::chacha20PathsAgree()
{
    if (OrvoCrypto::chachaBestLevelForTest() < 2) qInfo("this CPU has no AVX2: that path is not exercised");
    const QByteArray key = randomBytes(32), nonce = randomBytes(12);
    const QByteArray data = randomBytes(kLongestCheck);
    for (int len : crossCheckLengths()) {
        // Varies the starting block between 0 and 12 with the length: length 5 gives 35 % 13 = 9.
        // The paths thus have to honour a counter other than zero.
        const uint32_t counter = uint32_t(len * 7 % 13);
        QByteArray plain(len, 0);
        // Level 0 into a separate buffer is the reference for this length. Level 0 is also in the
        // list below, so its in-place form is checked against it too.
        OrvoCrypto::chacha20XorAtLevelForTest(0, u8(plain), u8(data), len, u8(key), u8(nonce), counter);
        for (int level : kLevels) {
            QByteArray out(len, 0), inPlace = data.left(len);
            OrvoCrypto::chacha20XorAtLevelForTest(level, u8(out), u8(data), len, u8(key), u8(nonce), counter);
            OrvoCrypto::chacha20XorAtLevelForTest(level, u8(inPlace), u8(inPlace), len, u8(key), u8(nonce),
                                                  counter);
            // A plain comparison with QFAIL is used because the message can then name the level
            // and length; with thousands of lengths a bare mismatch would not say which one
            // failed.
            if (out != plain || inPlace != plain)
                QFAIL(qPrintable(QString("level %1 differs at length %2").arg(level).arg(len)));
        }
    }
}

void TestOrvoCrypto::poly1305PathsAgree()
{
    const QByteArray data = randomBytes(kLongestCheck);
    for (int len : crossCheckLengths()) {
        // A new key for each length varies the multiplier, so carries in the arithmetic are
        // exercised with many values and not just one.
        const QByteArray key = randomBytes(32);
        QByteArray sodium(16, 0);
        // The expected tag comes from libsodium and not from level 0, so a mistake shared by all
        // the engine's paths would still show.
        crypto_onetimeauth_poly1305(u8(sodium), u8(data), len, u8(key));
        for (int level : kLevels) {
            QByteArray tag(16, 0);
            OrvoCrypto::poly1305AtLevelForTest(level, u8(tag), u8(data), len, u8(key));
            if (tag != sodium)
                QFAIL(qPrintable(QString("level %1 differs at length %2").arg(level).arg(len)));
        }
    }
}

// Seal and open on every path against libsodium, apart and in place, with
// associated data of random length; a broken ciphertext or tag fails the open
// on every path and leaves its output alone.
void TestOrvoCrypto::aeadPathsAgree()
{
    const QByteArray data = randomBytes(kLongestCheck);
    for (int len : crossCheckLengths()) {
        const QByteArray key = randomBytes(32), nonce = randomBytes(12),
                         ad = randomBytes(randomAdLength(len));
        // Ciphertext and tag are stored back to back: len bytes, then 16. This is libsodium's
        // combined layout and the one the engine's result is compared with byte for byte.
        QByteArray sodium(len + 16, 0);
        unsigned long long n = 0;
        // libsodium takes the nonce before the key, the reverse of the engine's order. The null
        // argument is the secret nonce that this construction does not use.
        crypto_aead_chacha20poly1305_ietf_encrypt(u8(sodium), &n, u8(data), len, u8(ad), ad.size(), nullptr,
                                                  u8(nonce), u8(key));
        QByteArray brokenText = sodium, brokenTag = sodium;
        // Flips one bit in the middle of the ciphertext. For length 0 the index is 0, which is
        // then the first tag byte, so the access stays in range and the message is still broken.
        brokenText[len / 2] = char(brokenText[len / 2] ^ 0x10);
        // The damaged tag byte moves with the length, so the whole tag has to be compared: length
        // 100 hits byte 104, the fifth byte of the tag.
        brokenTag[len + len % 16] = char(brokenTag[len + len % 16] ^ 0x01);
        for (int level : kLevels) {
            const QString where =
                QString("level %1, length %2, %3 bytes of ad").arg(level).arg(len).arg(ad.size());
            // The buffer for the opened text starts as 'Z' bytes, so output that was never written
            // does not pass for plaintext.
            QByteArray sealed(len + 16, 0), opened(len, 'Z');
            OrvoCrypto::sealAtLevelForTest(level, u8(sealed), u8(data), len, u8(ad), ad.size(), u8(key),
                                           u8(nonce));
            if (sealed != sodium) QFAIL(qPrintable("seal differs at " + where));
            // The buffer needs 16 bytes beyond the text, because sealing in place appends the tag
            // there.
            QByteArray inPlace = data.left(len) + QByteArray(16, 0);
            OrvoCrypto::sealAtLevelForTest(level, u8(inPlace), u8(inPlace), len, u8(ad), ad.size(), u8(key),
                                           u8(nonce));
            if (inPlace != sodium) QFAIL(qPrintable("seal in place differs at " + where));
            if (!OrvoCrypto::openAtLevelForTest(level, u8(opened), u8(sodium), len + 16, u8(ad), ad.size(),
                                                u8(key), u8(nonce)) ||
                opened != data.left(len))
                QFAIL(qPrintable("open fails at " + where));
            // inPlace holds the sealed message from the step above, so the order of the two steps
            // matters. Only the first len bytes are compared; the last 16 were the tag.
            if (!OrvoCrypto::openAtLevelForTest(level, u8(inPlace), u8(inPlace), len + 16, u8(ad), ad.size(),
                                                u8(key), u8(nonce)) ||
                inPlace.left(len) != data.left(len))
                QFAIL(qPrintable("open in place fails at " + where));
            for (const QByteArray& broken : {brokenText, brokenTag}) {
                // The fill must still be there after a refused open, which means the tag decides
                // before any plaintext is released. '\x5a' is the same byte as 'Z'.
                QByteArray untouched(len, 'Z');
                if (OrvoCrypto::openAtLevelForTest(level, u8(untouched), u8(broken), len + 16, u8(ad),
                                                   ad.size(), u8(key), u8(nonce)) ||
                    untouched != QByteArray(len, '\x5a'))
                    QFAIL(qPrintable("a broken message opens at " + where));
            }
        }
    }
}

void TestOrvoCrypto::aeadVector()
{
    const QByteArray key = counting(0x80, 32), nonce = hex("070000004041424344454647");
    const QByteArray ad = hex("50515253c0c1c2c3c4c5c6c7");
    QByteArray sealed(kSunscreen.size() + 16, 0);
    // This goes through the public entry point first. Once its result has matched the vector,
    // sealed serves as the expected value for each level in the loop.
    QVERIFY(OrvoCrypto::chacha20Poly1305Seal(u8(sealed), u8(kSunscreen), kSunscreen.size(), u8(ad), ad.size(),
                                             u8(key), u8(nonce)));
    QCOMPARE(sealed.toHex(), hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6"
                                 "3dbea45e8ca9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b36"
                                 "92ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
                                 "3ff4def08e4b7a9de576d26586cec64b6116"
                                 "1ae10b594f09e26a7e902ecbd0600691")
                                 .toHex());
    QByteArray opened(kSunscreen.size(), 0);
    QVERIFY(OrvoCrypto::chacha20Poly1305Open(u8(opened), u8(sealed), sealed.size(), u8(ad), ad.size(),
                                             u8(key), u8(nonce)));
    QCOMPARE(opened, kSunscreen);
    for (int level : kLevels) {
        QByteArray again(sealed.size(), 0), back(kSunscreen.size(), 0);
        QVERIFY(OrvoCrypto::sealAtLevelForTest(level, u8(again), u8(kSunscreen), kSunscreen.size(), u8(ad),
                                               ad.size(), u8(key), u8(nonce)));
        QCOMPARE(again.toHex(), sealed.toHex());
        QVERIFY(OrvoCrypto::openAtLevelForTest(level, u8(back), u8(sealed), sealed.size(), u8(ad), ad.size(),
                                               u8(key), u8(nonce)));
        QCOMPARE(back, kSunscreen);
    }
}

// A flipped bit anywhere the tag covers fails the open and leaves the output alone.
void TestOrvoCrypto::aeadTamper_data()
{
    // where names the part to damage and offset is relative to that part, so offset 0 of the tag
    // is byte 100 of the sealed message.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("offset");
    QTest::newRow("tag") << "tag" << 0;
    QTest::newRow("ciphertext first") << "ct" << 0;
    QTest::newRow("ciphertext last") << "ct" << 99;
    QTest::newRow("associated data") << "ad" << 3;
}

void TestOrvoCrypto::aeadTamper()
{
    QFETCH(QString, where);
    QFETCH(int, offset);
    const QByteArray key = randomBytes(32), nonce = randomBytes(12), plain = randomBytes(100);
    // 116 is 100 bytes of ciphertext plus the 16-byte tag, so the ciphertext offsets run from 0 to
    // 99.
    QByteArray ad = randomBytes(20), sealed(116, 0);
    OrvoCrypto::chacha20Poly1305Seal(u8(sealed), u8(plain), 100, u8(ad), ad.size(), u8(key), u8(nonce));
    if (where == "tag") sealed[100 + offset] = char(sealed[100 + offset] ^ 1);
    if (where == "ct") sealed[offset] = char(sealed[offset] ^ 0x80);
    // The associated data is changed after sealing. It is not stored in the message, so only the
    // recomputed tag can reveal the difference.
    if (where == "ad") ad[offset] = char(ad[offset] ^ 4);
    // A known fill instead of zeros, so that a partial or cleared output would be noticed as well.
    QByteArray out(100, '\x77');
    QVERIFY(
        !OrvoCrypto::chacha20Poly1305Open(u8(out), u8(sealed), 116, u8(ad), ad.size(), u8(key), u8(nonce)));
    QCOMPARE(out, QByteArray(100, '\x77'));
}

void TestOrvoCrypto::aeadLengths()
{
    const QByteArray key = randomBytes(32), nonce = randomBytes(12);
    QByteArray tagOnly(16, 0), out(4, '\x11');
    // An empty message without associated data is valid and yields just the tag, and null pointers
    // are accepted where the length is zero.
    QVERIFY(OrvoCrypto::chacha20Poly1305Seal(u8(tagOnly), nullptr, 0, nullptr, 0, u8(key), u8(nonce)));
    QVERIFY(OrvoCrypto::chacha20Poly1305Open(u8(out), u8(tagOnly), 16, nullptr, 0, u8(key), u8(nonce)));
    // 15 bytes cannot hold a tag, so the open must refuse; subtracting 16 from such a length
    // unchecked would wrap to a huge size. The comparison after it covers both opens, since
    // neither has any plaintext to write.
    QVERIFY(!OrvoCrypto::chacha20Poly1305Open(u8(out), u8(tagOnly), 15, nullptr, 0, u8(key), u8(nonce)));
    QCOMPARE(out, QByteArray(4, '\x11'));
    uint8_t dummy[16];
    // The refusal has to come from the length alone, before any byte is read or written, because
    // dummy holds just 16 bytes.
    QVERIFY(!OrvoCrypto::chacha20Poly1305Seal(dummy, dummy, (size_t(1) << 38) - 127, nullptr, 0, u8(key),
                                              u8(nonce)));
}

void TestOrvoCrypto::aeadAgreesWithReferences()
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The lengths surround the 16-byte Poly1305 block and runs of four and eight 64-byte ChaCha20
    // blocks, 256 and 512 bytes.
    for (int len : {0, 1, 15, 16, 17, 255, 256, 511, 512, 513, 1420, 4099}) {
        const QByteArray key = randomBytes(32), nonce = randomBytes(12), plain = randomBytes(len);
        // The length of the associated data follows from the message: none for 0, 16 bytes for 16,
        // 20 bytes for 1420. Whole and partial blocks both occur.
        const QByteArray ad = randomBytes(len % 40);
        QByteArray ours(len + 16, 0), sodium(len + 16, 0), openssl(len + 16, 0);
        OrvoCrypto::chacha20Poly1305Seal(u8(ours), u8(plain), len, u8(ad), ad.size(), u8(key), u8(nonce));
        unsigned long long sodiumLen = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(u8(sodium), &sodiumLen, u8(plain), len, u8(ad), ad.size(),
                                                  nullptr, u8(nonce), u8(key));
        int n = 0;
        // One context serves all lengths; this call gives it a new key and nonce and so starts a
        // fresh message.
        QVERIFY(EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, u8(key), u8(nonce)));
        // A null output marks these bytes as associated data: they are authenticated but produce
        // nothing. They have to go in before the plaintext.
        QVERIFY(EVP_EncryptUpdate(ctx, nullptr, &n, u8(ad), ad.size()));
        QVERIFY(EVP_EncryptUpdate(ctx, u8(openssl), &n, u8(plain), len));
        QVERIFY(EVP_EncryptFinal_ex(ctx, u8(openssl) + len, &n));
        // The tag exists only after the final call. It is stored behind the ciphertext, so that
        // OpenSSL's result has the same layout as the other two.
        QVERIFY(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, u8(openssl) + len));
        QCOMPARE(ours.toHex(), sodium.toHex());
        QCOMPARE(ours.toHex(), openssl.toHex());
        QByteArray back(len, 0);
        // Opens libsodium's message and not our own, which shows that the two work together in the
        // receiving direction too.
        QVERIFY(OrvoCrypto::chacha20Poly1305Open(u8(back), u8(sodium), len + 16, u8(ad), ad.size(), u8(key),
                                                 u8(nonce)));
        QCOMPARE(back, plain);
    }
    EVP_CIPHER_CTX_free(ctx);
}

void TestOrvoCrypto::xchachaVector()
{
    // HChaCha20 (draft section 2.2.1), then the AEAD vector (A.3.1).
    QByteArray subkey(32, 0);
    OrvoCrypto::hchacha20ForTest(u8(subkey), u8(counting(0, 32)),
                                 u8(hex("000000090000004a0000000031415927")));
    QCOMPARE(subkey.toHex(), QByteArray("82413b4227b27bfed30e42508a877d73a0f9e4d58a74a853c12ec41326d3ecdc"));
    // The 24-byte nonce runs from 40 to 57. XChaCha20 feeds its first 16 bytes to HChaCha20 for a
    // subkey and uses the last 8 in the inner nonce, which is why the subkey is checked on its own
    // first.
    const QByteArray key = counting(0x80, 32), nonce = counting(0x40, 24);
    const QByteArray ad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray sealed = hex("bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb"
                                  "731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708c54c216cb96b72e1213b452"
                                  "2f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff9"
                                  "21f9664c97637da9768812f615c68b13b52e"
                                  "c0875924c1c7987947deafd8780acf49");
    QByteArray out(sealed.size() - 16, 0);
    QVERIFY(OrvoCrypto::xchacha20Poly1305Open(u8(out), u8(sealed), sealed.size(), u8(ad), ad.size(), u8(key),
                                              u8(nonce)));
    QCOMPARE(out, kSunscreen);
}

void TestOrvoCrypto::xchachaAgreesWithSodium()
{
    for (int len : {0, 16, 32, 77}) {
        const QByteArray key = randomBytes(32), nonce = randomBytes(24), plain = randomBytes(len);
        const QByteArray ad = randomBytes(16);
        QByteArray sealed(len + 16, 0), out(len, '\x42');
        unsigned long long n = 0;
        // libsodium does the sealing, and n receives len + 16, the size that the open below
        // expects.
        crypto_aead_xchacha20poly1305_ietf_encrypt(u8(sealed), &n, u8(plain), len, u8(ad), 16, nullptr,
                                                   u8(nonce), u8(key));
        QVERIFY(OrvoCrypto::xchacha20Poly1305Open(u8(out), u8(sealed), n, u8(ad), 16, u8(key), u8(nonce)));
        QCOMPARE(out, plain);
        // Byte 0 is ciphertext in the check that follows; with an empty message it would be the
        // first tag byte, and that length is left out.
        sealed[0] = char(sealed[0] ^ 1);
        QByteArray untouched(len, '\x42');
        if (len > 0) {
            QVERIFY(!OrvoCrypto::xchacha20Poly1305Open(u8(untouched), u8(sealed), n, u8(ad), 16, u8(key),
                                                       u8(nonce)));
            QCOMPARE(untouched, QByteArray(len, '\x42'));
        }
    }
}

void TestOrvoCrypto::x25519Vectors()
{
    QCOMPARE(x25519(hex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
                    hex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"))
                 .toHex(),
             QByteArray("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"));
    // The last byte of this point is 0x93, so its top bit is set. X25519 ignores that bit, and the
    // expected value comes out only if it is masked off.
    QCOMPARE(x25519(hex("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d"),
                    hex("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"))
                 .toHex(),
             QByteArray("95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"));
    // Section 6.1: both sides of the exchange.
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    QByteArray alicePub(32, 0), bobPub(32, 0);
    OrvoCrypto::x25519PublicKey(u8(alicePub), u8(alice));
    OrvoCrypto::x25519PublicKey(u8(bobPub), u8(bob));
    QCOMPARE(alicePub.toHex(),
             QByteArray("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    QCOMPARE(bobPub.toHex(), QByteArray("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"));
    // This is hex text and not raw bytes, so it is compared with the toHex() form.
    const QByteArray shared("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    QCOMPARE(x25519(alice, bobPub).toHex(), shared);
    QCOMPARE(x25519(bob, alicePub).toHex(), shared);
}

// RFC 7748 5.2, after 1 and 1000 rounds; the million rounds take a minute and
// run only when ORVO_SLOW_TESTS is set.
void TestOrvoCrypto::x25519Iterated()
{
    QByteArray k(32, 0), u(32, 0);
    k[0] = 9;
    u[0] = 9;
    const bool slow = qEnvironmentVariableIsSet("ORVO_SLOW_TESTS");
    for (int i = 1; i <= (slow ? 1000000 : 1000); ++i) {
        // The product has to be computed from both old values before either is replaced: the old
        // scalar becomes the next point and the result the next scalar. Each round depends on the
        // one before, so a single wrong product spoils all that follow.
        const QByteArray next = x25519(k, u);
        u = k;
        k = next;
        if (i == 1)
            QCOMPARE(k.toHex(),
                     QByteArray("422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079"));
        if (i == 1000)
            QCOMPARE(k.toHex(),
                     QByteArray("684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51"));
    }
    if (slow)
        QCOMPARE(k.toHex(), QByteArray("7c3911e0ab2586fd864497297e575e6f3bc601c0883c30df5f4dd2d24f678424"));
}

void TestOrvoCrypto::x25519LowOrder_data()
{
    // Points are little-endian, so "ec ff ... 7f" is 2^255 - 20, which is p - 1. The value p
    // itself is a second encoding of zero and must be reduced before the check.
    QTest::addColumn<QByteArray>("point");
    QTest::newRow("zero") << QByteArray(32, 0);
    QTest::newRow("one") << hex("0100000000000000000000000000000000000000000000000000000000000000");
    QTest::newRow("order 8") << hex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
    QTest::newRow("p - 1") << hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    QTest::newRow("p") << hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
}

void TestOrvoCrypto::x25519LowOrder()
{
    QFETCH(QByteArray, point);
    QByteArray out(32, 0);
    // Clamping clears the low three bits of the scalar and makes it a multiple of 8. That cancels
    // a point of such small order for whichever scalar is drawn, so a random one will do and the
    // result must be reported as a failure.
    QVERIFY(!OrvoCrypto::x25519(u8(out), u8(randomBytes(32)), u8(point)));
    QCOMPARE(out, QByteArray(32, 0));
}

void TestOrvoCrypto::x25519AgreesWithReferences()
{
    for (int i = 0; i < 32; ++i) {
        // Any 32 bytes are a valid scalar, and any 32 bytes can be given as a point, so neither
        // needs filtering. About half of the random points have the top bit set.
        const QByteArray scalar = randomBytes(32), point = randomBytes(32);
        QByteArray sodium(32, 0);
        // crypto_scalarmult returns 0 on success and -1 for an all-zero result. Turned into a
        // bool, it can be compared directly with the engine's flag.
        const bool sodiumOk = crypto_scalarmult(u8(sodium), u8(scalar), u8(point)) == 0;
        QByteArray ours(32, 0);
        QCOMPARE(OrvoCrypto::x25519(u8(ours), u8(scalar), u8(point)), sodiumOk);
        QCOMPARE(ours.toHex(), sodium.toHex());
        QByteArray sodiumPub(32, 0), ourPub(32, 0);
        crypto_scalarmult_base(u8(sodiumPub), u8(scalar));
        OrvoCrypto::x25519PublicKey(u8(ourPub), u8(scalar));
        QCOMPARE(ourPub.toHex(), sodiumPub.toHex());
    }
    // OpenSSL derives the same shared secret from our public keys.
    const QByteArray a = randomBytes(32), b = randomBytes(32);
    QByteArray bPub(32, 0);
    OrvoCrypto::x25519PublicKey(u8(bPub), u8(b));
    EVP_PKEY* priv = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u8(a), 32);
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u8(bPub), 32);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(priv, nullptr);
    QByteArray ref(32, 0);
    size_t refLen = 32;
    // These calls can return a negative value on error, which would count as true, hence the
    // explicit comparison with zero.
    QVERIFY(EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_derive_set_peer(ctx, peer) > 0);
    // refLen goes in as the room in the buffer and comes back as the length written.
    QVERIFY(EVP_PKEY_derive(ctx, u8(ref), &refLen) > 0);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(peer);
    EVP_PKEY_free(priv);
    QCOMPARE(x25519(a, bPub).toHex(), ref.toHex());
}

void TestOrvoCrypto::x25519PathsAgree_data()
{
    // A 32-byte value is used as the point itself. Any other size means a random point for each
    // round, and the text "top" also asks for its top bit to be set.
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<int>("count");
    QTest::newRow("random") << QByteArray() << 3000;
    QTest::newRow("random, top bit set") << QByteArray("top") << 500;
    QTest::newRow("zero") << QByteArray(32, 0) << 8;
    QTest::newRow("one") << hex("0100000000000000000000000000000000000000000000000000000000000000") << 8;
    QTest::newRow("order 8") << hex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800") << 8;
    QTest::newRow("order 8, top bit set")
        << hex("5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f11d7") << 8;
    QTest::newRow("p - 1") << hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << 8;
    QTest::newRow("p") << hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << 8;
    // Encodings from p upwards stand for small values after reduction: p + 1 is 1 and 2^255 - 1 is
    // 18. A path that skips the reduction gives a different answer. 2^256 - 1 becomes 2^255 - 1
    // once the top bit is dropped.
    QTest::newRow("p + 1") << hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f") << 8;
    QTest::newRow("2^255 - 1") << hex("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")
                               << 8;
    QTest::newRow("2^256 - 1") << hex("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff")
                               << 8;
    QTest::newRow("base point") << hex("0900000000000000000000000000000000000000000000000000000000000000")
                                << 8;
}

// The mulx path (where the CPU has it) against the plain path and libsodium:
// random and edge points, random scalars.
void TestOrvoCrypto::x25519PathsAgree()
{
    QFETCH(QByteArray, point);
    QFETCH(int, count);
    if (OrvoCrypto::x25519BestLevelForTest() == 0) qInfo("no mulx path on this CPU: plain path only");
    for (int i = 0; i < count; ++i) {
        QByteArray u = point;
        // A random point is drawn afresh in each round, while an edge point stays fixed and only
        // the scalar changes.
        if (point.size() != 32) {
            u = randomBytes(32);
            if (point == "top") u[31] = char(u[31] | 0x80);
        }
        const QByteArray scalar = randomBytes(32);
        QByteArray fast(32, 0), plain(32, 0), sodium(32, 0);
        const bool fastOk = OrvoCrypto::x25519AtLevelForTest(1, u8(fast), u8(scalar), u8(u));
        const bool plainOk = OrvoCrypto::x25519AtLevelForTest(0, u8(plain), u8(scalar), u8(u));
        const bool sodiumOk = crypto_scalarmult(u8(sodium), u8(scalar), u8(u)) == 0;
        // Flags are compared as well as bytes, so the paths must also agree on which points they
        // refuse. The message prints scalar and point, enough to repeat the failing case by hand.
        if (fast != plain || fast != sodium || fastOk != plainOk || fastOk != sodiumOk)
            QFAIL(qPrintable("paths differ for scalar " + scalar.toHex() + " point " + u.toHex()));
    }
}

void TestOrvoCrypto::publicKeyMatchesWgTool()
{
    for (int i = 0; i < 3; ++i) {
        QProcess gen;
        gen.start("wg", {"genkey"});
        // A missing program makes the wait return false, so the test is skipped there. The exit
        // code is checked too, since a tool that ran but failed gives no usable key.
        if (!gen.waitForFinished(5000) || gen.exitCode() != 0) QSKIP("wg is not installed");
        const QByteArray privText = gen.readAllStandardOutput().trimmed();
        QProcess pub;
        pub.start("wg", {"pubkey"});
        pub.write(privText + '\n');
        // Closing the input gives wg the end of file after the key; without it the tool could keep
        // waiting for more and run into the timeout.
        pub.closeWriteChannel();
        QVERIFY(pub.waitForFinished(5000));
        // wg prints the key as base64 with a newline. Trimmed and decoded, it is the raw 32 bytes
        // that the engine's function produces.
        const QByteArray expected = QByteArray::fromBase64(pub.readAllStandardOutput().trimmed());
        QByteArray ours(32, 0);
        OrvoCrypto::x25519PublicKey(u8(ours), u8(QByteArray::fromBase64(privText)));
        QCOMPARE(ours.toHex(), expected.toHex());
    }
}

// Creates a main with a QCoreApplication only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOrvoCrypto)
#include "test-orvo-crypto.moc"

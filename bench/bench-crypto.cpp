// Our primitives beside libsodium and OpenSSL, measured in the same run.
// Prints time per operation, throughput and our speed as a ratio of each
// reference's (above 1: we are faster). Run: build/bin/bench-crypto [seconds per case].
#include "service/wg/engine/orvo-crypto.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace OrvoCrypto {
// Declared here by hand so that x25519() can race one chosen level of our code. The parameter list
// must stay equal to the definition's, or the call names another overload and the link fails.
bool x25519AtLevelForTest(int level, uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32]);
}

namespace {

// Time for one contender in one round, not for a whole case. At 0.1, one aead() size takes about 2
// races x 3 contenders x 5 rounds x 0.1 s = 3 s.
double secondsPerCase = 0.1;

// Nanoseconds per call of `op`, after a warm-up, over about secondsPerCase.
double measure(const std::function<void()>& op)
{
    using Clock = std::chrono::steady_clock;
    // These calls go untimed, so that cold caches and first-use set-up stay out of the figure.
    for (int i = 0; i < 50; ++i)
        op();
    long long iterations = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        // The clock is read once per 64 calls, which spreads its cost thinly even over the
        // shortest operations. The loop body runs before the time is checked, so even a zero
        // secondsPerCase gives one batch and no division by zero.
        for (int i = 0; i < 64; ++i)
            op();
        iterations += 64;
        now = Clock::now();
    } while (std::chrono::duration<double>(now - start).count() < secondsPerCase);
    // The time really elapsed is divided, not the target, so overrunning by part of a batch does
    // no harm: 1280 calls in 0.1 s give 78125 ns each.
    return std::chrono::duration<double, std::nano>(now - start).count() / double(iterations);
}

// The contenders run in turn, five rounds, and each keeps its best round, so
// that load from elsewhere on the machine hits all of them alike.
std::vector<double> race(const std::vector<std::function<void()>>& ops)
{
    // Starts above any real time, so the first round always replaces it. Results keep the order of
    // `ops`, and callers pick them out by index.
    std::vector<double> best(ops.size(), 1e300);
    for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < ops.size(); ++i)
            best[i] = std::min(best[i], measure(ops[i]));
    return best;
}

// Times are in nanoseconds. A reference of 0 means there is none to compare with, and `bytes` of 0
// leaves out the throughput.
void row(const std::string& name, size_t bytes, double ours, double sodium, double openssl)
{
    // Bytes per nanosecond times 1000 is MB/s: 1420 bytes in 1000 ns make 1420 MB/s.
    auto mbps = [&](double ns) { return bytes ? double(bytes) / ns * 1e3 : 0.0; };
    std::printf("%-28s ours %10.1f ns", name.c_str(), ours);
    if (bytes) std::printf(" (%7.1f MB/s)", mbps(ours));
    if (sodium > 0)
        std::printf(" | sodium %10.1f ns  ratio %.2f", sodium, sodium / ours);
    else
        std::printf(" | sodium        n/a            ");
    if (openssl > 0) std::printf(" | openssl %10.1f ns  ratio %.2f", openssl, openssl / ours);
    std::printf("\n");
}

// Filled once by main before the first case. Every contender uses the same pair, so what one seals
// another can open.
uint8_t key[32], nonce[12];

// The figures the engine is held to, collected for a summary at the end.
struct Goal
{
    // The ratio is reference time over ours, as in row(): 500 ns against our 400 ns gives 1.25,
    // which meets a goal of 1.0.
    std::string name;
    double ratio, goal;
};
std::vector<Goal> goals;

// Races sealing, then opening, at one message length, with no additional data. One OpenSSL context
// serves both races, so its allocation is not timed.
void aead(size_t len)
{
    // The sealed form is the ciphertext with its 16-byte tag behind it, the layout all three
    // contenders write and read here.
    std::vector<uint8_t> in(len), out(len + 16), back(len);
    randombytes_buf(in.data(), len);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    auto opensslSeal = [&] {
        EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce);
        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(len));
        EVP_EncryptFinal_ex(ctx, out.data() + len, &n);
        // OpenSSL hands out the tag only after the final step, and separately from the ciphertext,
        // so it is placed behind it by hand.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + len);
    };
    const auto seal = race({
        [&] { OrvoCrypto::chacha20Poly1305Seal(out.data(), in.data(), len, nullptr, 0, key, nonce); },
        [&] {
            crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), nullptr, in.data(), len, nullptr, 0,
                                                      nullptr, nonce, key);
        },
        opensslSeal,
    });
    row("chacha20poly1305 seal " + std::to_string(len), len, seal[0], seal[1], seal[2]);
    // The shortest size has no goal. At 1420 bytes we must at least equal OpenSSL, while above
    // that 0.8 of its speed is enough.
    if (len >= 1420)
        goals.push_back(
            {"seal " + std::to_string(len) + " vs openssl", seal[2] / seal[0], len > 1420 ? 0.8 : 1.0});
    // Every contender of the seal race wrote to `out`, so it is sealed once more to give the open
    // race one known input. Opening writes only to `back`, which keeps that input valid through
    // all rounds.
    OrvoCrypto::chacha20Poly1305Seal(out.data(), in.data(), len, nullptr, 0, key, nonce);
    const auto open = race({
        [&] { OrvoCrypto::chacha20Poly1305Open(back.data(), out.data(), len + 16, nullptr, 0, key, nonce); },
        [&] {
            (void)!crypto_aead_chacha20poly1305_ietf_decrypt(back.data(), nullptr, nullptr, out.data(),
                                                             len + 16, nullptr, 0, nonce, key);
        },
        [&] {
            EVP_DecryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce);
            // The expected tag has to be set before the final step, which is where OpenSSL
            // compares it.
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, out.data() + len);
            EVP_DecryptUpdate(ctx, back.data(), &n, out.data(), int(len));
            EVP_DecryptFinal_ex(ctx, back.data() + len, &n);
        },
    });
    row("chacha20poly1305 open " + std::to_string(len), len, open[0], open[1], open[2]);
    if (len >= 1420)
        goals.push_back(
            {"open " + std::to_string(len) + " vs openssl", open[2] / open[0], len > 1420 ? 0.8 : 1.0});
    EVP_CIPHER_CTX_free(ctx);
}

void blake2s(size_t len)
{
    std::vector<uint8_t> in(len);
    uint8_t out[32];
    unsigned outLen = 32;
    randombytes_buf(in.data(), len);
    // Only two contenders run here, so index 1 is OpenSSL, unlike in aead() where it is libsodium.
    const auto t = race({
        [&] { OrvoCrypto::blake2s(out, 32, in.data(), len); },
        [&] { EVP_Digest(in.data(), len, out, &outLen, EVP_blake2s256(), nullptr); },
    });
    row("blake2s-256 " + std::to_string(len), len, t[0], 0, t[1]); // libsodium has BLAKE2b only
}

void x25519()
{
    uint8_t scalar[32], point[32], out[32];
    randombytes_buf(scalar, 32);
    // The point is made from a first random scalar, so it is a real public key. The scalar is then
    // drawn again, and the exchange runs between two different key pairs.
    crypto_scalarmult_base(point, scalar);
    randombytes_buf(scalar, 32);
    EVP_PKEY* priv = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, scalar, 32);
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, point, 32);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(priv, nullptr);
    // Key objects and the derive context are set up once outside the race, so OpenSSL's time
    // covers the derivation alone.
    EVP_PKEY_derive_init(ctx);
    EVP_PKEY_derive_set_peer(ctx, peer);
    size_t len = 32;
    const auto t = race({
        [&] { OrvoCrypto::x25519(out, scalar, point); },
        [&] { (void)!crypto_scalarmult(out, scalar, point); },
        [&] {
            // On input this is the room in `out`, and the call overwrites it with the length
            // written, so it is set again for each call.
            len = 32;
            EVP_PKEY_derive(ctx, out, &len);
        },
        [&] { OrvoCrypto::x25519AtLevelForTest(0, out, scalar, point); },
    });
    row("x25519", 0, t[0], t[1], t[2]);
    // The fourth contender is our code at level 0, shown beside the same reference times. It has
    // no goal of its own.
    row("x25519 plain path", 0, t[3], t[1], t[2]);
    goals.push_back({"x25519 vs sodium", t[1] / t[0], 1.0});
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(peer);
    EVP_PKEY_free(priv);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the first randombytes_buf. A negative result is failure, while 1 only means
    // it was already initialised.
    if (sodium_init() < 0) return 1;
    if (argc > 1) secondsPerCase = std::atof(argv[1]);
    randombytes_buf(key, sizeof key);
    randombytes_buf(nonce, sizeof nonce);
    std::printf(
        "ratio = reference time / our time (throughput ratio; above 1 means faster than the reference)\n");
    for (size_t len : {64, 1420, 65535})
        aead(len);
    for (size_t len : {32, 148, 1420})
        blake2s(len);
    x25519();
    std::printf("\nsummary (throughput ratios, ours / reference; goal is the least acceptable)\n");
    for (const Goal& g : goals)
        std::printf("%-28s %.2f  goal >= %.2f  %s\n", g.name.c_str(), g.ratio, g.goal,
                    g.ratio >= g.goal ? "met" : "NOT met");
    // A missed goal shows only in the printed text and leaves the exit status at 0.
    return 0;
}

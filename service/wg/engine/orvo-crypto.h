// The engine's own primitives: BLAKE2s (RFC 7693), HMAC-BLAKE2s and the Noise
// KDFs, ChaCha20 and ChaCha20-Poly1305 (RFC 8439), XChaCha20-Poly1305 open
// (draft-irtf-cfrg-xchacha), X25519 (RFC 7748) and the system random source.
// Free functions over caller-owned buffers: no heap, no state, re-entrant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OrvoCrypto {

// BLAKE2s with digest length outLen (1..32) and an optional key (0..64 bytes).
// Writes nothing when either length is out of range.
void blake2s(uint8_t* out, size_t outLen, const uint8_t* in, size_t inLen, const uint8_t* key = nullptr,
             size_t keyLen = 0);

// HMAC-BLAKE2s with a 64-byte block; a key over 64 bytes is hashed first.
void hmacBlake2s(uint8_t out[32], const uint8_t* key, size_t keyLen, const uint8_t* data, size_t dataLen);

// Noise HKDF over HMAC-BLAKE2s. Outputs may alias the key (chaining key updated in place).
void kdf1(uint8_t out1[32], const uint8_t* key, size_t keyLen, const uint8_t* input, size_t inputLen);
void kdf2(uint8_t out1[32], uint8_t out2[32], const uint8_t* key, size_t keyLen, const uint8_t* input,
          size_t inputLen);
void kdf3(uint8_t out1[32], uint8_t out2[32], uint8_t out3[32], const uint8_t* key, size_t keyLen,
          const uint8_t* input, size_t inputLen);

// XORs the keystream from block `counter` over len bytes; out may equal in.
void chacha20Xor(uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32], const uint8_t nonce[12],
                 uint32_t counter);

// Writes len + 16 bytes (ciphertext, tag). False (nothing written) past 2^38 - 128 bytes.
bool chacha20Poly1305Seal(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12]);
// len counts the tag. Verifies first (constant time), then writes len - 16 bytes.
// False when len < 16 or the tag does not match; out is then untouched.
bool chacha20Poly1305Open(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12]);
bool xchacha20Poly1305Open(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                           const uint8_t key[32], const uint8_t nonce[24]);

// out = X25519(scalar, point); the scalar is clamped here. False for an all-zero result.
bool x25519(uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32]);
void x25519PublicKey(uint8_t out[32], const uint8_t scalar[32]);

// Fills len bytes from the system generator; ends the process if it fails.
void randomBytes(void* buf, size_t len);

// Zeroes secrets in a way the optimiser keeps.
void wipe(void* buf, size_t len);

} // namespace OrvoCrypto

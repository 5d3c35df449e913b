// Stands in for libFuzzer where clang's is missing: random inputs for a
// bounded time, through the same entry point. Usage: fuzz-x [seconds].
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    std::mt19937_64 rng(std::random_device{}());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    std::vector<uint8_t> input;
    while (std::chrono::steady_clock::now() < end) {
        input.resize(rng() % 400);
        for (uint8_t& b : input)
            b = uint8_t(rng() % 4 ? rng() : "<>brtcdsz 0x123456789-"[rng() % 22]);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::printf("%ld runs, nothing found\n", runs);
    return 0;
}

// A program that crashes on request, for the crash-handler test:
// crash-victim <tag> <segv|fpe|ill|overflow|noinfo> <threads>
#include "common/crash-handler.h"

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
std::atomic<int> ready{0};
volatile int zero = 0;
} // namespace

// Exported (the build links with -rdynamic) so the record names them.
extern "C" Q_DECL_EXPORT __attribute__((noinline)) void orvoVictimIllegal()
{
    __builtin_trap();
}

extern "C" Q_DECL_EXPORT __attribute__((noinline)) void orvoVictimFault(const char* how)
{
    const QByteArray mode(how);
    if (mode == "fpe") std::exit(100 / zero);
    if (mode == "ill") orvoVictimIllegal();
    *static_cast<volatile int*>(nullptr) = 1;
}

extern "C" Q_DECL_EXPORT __attribute__((noinline)) int orvoVictimRecurse(int depth)
{
    volatile char pad[256];
    pad[0] = char(depth);
    if (zero == 0) return orvoVictimRecurse(depth + 1) + pad[0];
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 4) return 2;
    installCrashHandler(QString::fromUtf8(argv[1]));
    const QByteArray mode(argv[2]);
    if (mode == "noinfo") {
        crashExceptionFilter(nullptr);
        crashExceptionFilter(nullptr); // the second writes nothing
        return 0;
    }
    if (mode == "overflow") return orvoVictimRecurse(0);
    const int threads = std::atoi(argv[3]);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            orvoVictimFault(argv[2]);
        });
    }
    for (auto& t : pool)
        t.join();
    return 0;
}

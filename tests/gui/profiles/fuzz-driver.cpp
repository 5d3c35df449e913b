// A bounded mutation driver for machines without libFuzzer: it feeds the seed
// files, then random mutations of them, to the same entry point for the given
// number of seconds. Usage: fuzz-parse-config --seconds N <seed folder>...
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>

// Defined by the fuzz target linked with this driver. C linkage keeps the name unmangled, so the
// same target links with libFuzzer or with this main().
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Reads the files directly inside each folder, without going into subfolders; a file that cannot
// be opened is skipped.
QList<QByteArray> readSeeds(const QStringList& folders)
{
    // The empty input is a seed of its own. It also keeps the list from being empty, which main()
    // needs: it picks a seed with an index below seeds.size().
    QList<QByteArray> seeds{QByteArray()};
    for (const QString& folder : folders) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly)) seeds << file.readAll();
        }
    }
    return seeds;
}

// Works on its own copy, so the seeds stay as read and each mutation starts again from a seed.
QByteArray mutate(QByteArray input, QRandomGenerator& random)
{
    // One to eight edits per input.
    const int edits = 1 + int(random.bounded(8));
    for (int i = 0; i < edits; ++i) {
        // An index below the current size, worked out again for each edit because the edits change
        // the length. An empty input gives 0, where inserting is valid; removing and replacing
        // check for emptiness themselves.
        const qsizetype at = input.isEmpty() ? 0 : qsizetype(random.bounded(quint32(input.size())));
        switch (random.bounded(4)) {
        case 0:
            input.insert(at, char(random.bounded(256)));
            break;
        case 1:
            if (!input.isEmpty()) input.remove(at, 1);
            break;
        case 2:
            if (!input.isEmpty()) input[at] = char(random.bounded(256));
            break;
        default:
            // Repeats up to 15 bytes in place; mid() stops at the end of the input, so near the
            // end the piece is shorter.
            input.insert(at, input.mid(at, qsizetype(random.bounded(16))));
            break;
        }
    }
    return input;
}

void run(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

} // namespace

int main(int argc, char** argv)
{
    qint64 seconds = 20;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        // A trailing "--seconds" without a value is taken as a folder name. A value that is no
        // number becomes 0, so just the seeds run.
        if (QByteArray(argv[i]) == "--seconds" && i + 1 < argc)
            seconds = QByteArray(argv[++i]).toLongLong();
        else
            folders << QString::fromLocal8Bit(argv[i]);
    }
    const QList<QByteArray> seeds = readSeeds(folders);
    for (const QByteArray& seed : seeds)
        run(seed);
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QElapsedTimer clock;
    clock.start();
    quint64 runs = 0;
    // The clock is read between inputs, so one slow input can carry the run past its limit.
    while (clock.elapsed() < seconds * 1000) {
        run(mutate(seeds.at(qsizetype(random.bounded(quint32(seeds.size())))), random));
        ++runs;
    }
    // Reached only if no input stopped the process: the target reports a finding by trapping, not
    // through its return value.
    std::printf("fuzz-parse-config: %llu inputs in %lld s, nothing found\n",
                static_cast<unsigned long long>(runs), seconds);
    return 0;
}

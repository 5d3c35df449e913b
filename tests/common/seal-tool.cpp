// Seals and opens files as whichever account runs it, for the cross-account test:
//   seal-tool seal <plain file> <sealed file>  |  seal-tool open <sealed file>  (prints the plain bytes)
#include "common/sealed-blob.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly)) return 3;
    const QByteArray bytes = in.readAll();
    if (qstrcmp(argv[1], "open") == 0) {
        const QByteArray plain = OrvoProto::unsealConfig(bytes);
        std::fwrite(plain.constData(), 1, size_t(plain.size()), stdout);
        return 0;
    }
    QByteArray sealed;
    QString error;
    if (argc < 4 || !OrvoProto::sealConfig(bytes, &sealed, &error)) return 4;
    QFile out(QString::fromLocal8Bit(argv[3]));
    return out.open(QIODevice::WriteOnly) && out.write(sealed) == sealed.size() ? 0 : 5;
}

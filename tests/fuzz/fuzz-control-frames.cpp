// Fuzz target over what a client sends the service on its control pipe: the
// bytes, fed to the frame reader in pieces whose sizes the first byte sets,
// and every frame as the server reads it (JSON, then the profile of an
// "activate"). A frame never holds a line break or surrounding blanks.
#include "common/frame-reader.h"
#include "common/interface-config.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void handle(const QByteArray& frame)
{
    if (frame.isEmpty() || frame.contains('\n') || isBlank(frame.front()) || isBlank(frame.back()))
        __builtin_trap();
    const QJsonObject object = QJsonDocument::fromJson(frame).object();
    OrvoProto::InterfaceConfig config;
    QString error;
    if (!OrvoProto::parseInterfaceConfig(object, &config, &error) && error.isEmpty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    OrvoProto::FrameReader reader;
    for (size_t at = 1; at < size; at += piece) {
        const QByteArray bytes(reinterpret_cast<const char*>(data + at),
                               qsizetype(std::min(piece, size - at)));
        for (const QByteArray& frame : reader.feed(bytes))
            handle(frame);
    }
    return 0;
}

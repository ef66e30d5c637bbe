#include "kit/shown_text.h"

#include "events/text_format.h"

#include <QStringDecoder>

namespace pc {

// Valid UTF-8 has one UTF-16 unit for each byte that is no continuation
// byte, and a second for each four-byte sequence.
QString Utf8AtSize(std::string_view utf8) {
    const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!IsValidUtf8(utf8)) return QString::fromUtf8(bytes);
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    QString text(units, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *end = decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    return text;
}

QString ShownText(std::string_view utf8) {
    constexpr auto limit = static_cast<std::size_t>(kShownCharacters);
    if (utf8.size() <= limit) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The start of the character past the limit, or the end: the line's last
    // byte may be where that character starts, so the count decides.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < utf8.size(); ++end)
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && characters++ == limit) break;
    if (end == utf8.size()) return Utf8AtSize(utf8);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(end)) + QChar(0x2026);
}

} // namespace pc

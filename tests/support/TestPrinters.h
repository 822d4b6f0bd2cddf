/*
 * Gives GoogleTest PrintTo overloads so failed expectations show Qt strings as quoted UTF-8 text,
 * byte arrays with non-printable bytes escaped, and string lists bracketed.
 */
#pragma once

// Readable failure messages for Qt's string types (included in every test
// source by the build).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 32 to 126 print as themselves; any other byte becomes \x and two hex digits, e.g.
        // byte 10 gives high nibble 0 and low nibble 10, so \x0A.
        if (u >= 32 && u < 127) {
            *os << c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *os << "\\x" << hex[u >> 4] << hex[u & 15];
        }
    }
    *os << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    }
    *os << ']';
}

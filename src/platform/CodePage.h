#pragma once

#include <QByteArray>
#include <QString>

// Korean code page 949 (a superset of EUC-KR), which the content server
// expects for JSON request bodies. Characters the code page cannot hold are
// written as '?'.
QByteArray ToCodePage949(const QString& text);
QString FromCodePage949(const QByteArray& bytes);

// Texts that the Windows build writes "in the system's ANSI code page" (local
// description files, payload files, the tool channel). Here they are UTF-8;
// keeping the conversion in one place lets another build switch it back.
QByteArray ToAnsi(const QString& text);
// The line break of such texts.
inline constexpr char kAnsiLineBreak[] = "\n";
QString FromAnsi(const QByteArray& bytes);

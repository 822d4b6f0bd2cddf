/*
 * Appends timestamped lines to a log file chosen by the current date through the folder layout.
 * AppendSyncLog creates the folder when needed, flattens line breaks, converts the line to the
 * ANSI code page and writes it with one unbuffered append.
 */
#include "store/SyncLog.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "store/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString LogPathAt(const TFolderLayout& layout, const QDateTime& when) {
    return layout.GetSyncLogPath(when.toString(u"yyyy-MM-dd"_s));
}

} // namespace

QString TodaySyncLogPath(const TFolderLayout& layout) {
    return LogPathAt(layout, Clock::Now());
}

bool AppendSyncLog(const TFolderLayout& layout, const QString& message) {
    const QDateTime now = Clock::Now();
    // The file name and the line's timestamp come from one clock reading, so an entry written at
    // midnight lands in the file of the date it shows.
    const QString path = LogPathAt(layout, now);
    if (!ForceFolder(QFileInfo(path).absolutePath())) {
        return false;
    }
    // "\r\n" is tried before the single characters so a CRLF pair becomes one space, not two.
    static const QRegularExpression lineBreaks(u"\r\n|\r|\n"_s);
    QString text = message;
    text.replace(lineBreaks, u" "_s);
    const QByteArray line =
        ToAnsi(u"%1 --- %2"_s.arg(now.toString(u"yyyy-MM-dd : hhmmss"_s), text)) + kAnsiLineBreak;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    // A short write counts as failure.
    return file.write(line) == line.size();
}

#include "store/TabTable.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QJsonObject>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

QString DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return FromAnsi(bytes);
}

} // namespace

QJsonArray ReadTabTable(const QString& fileName, IPrompter& prompter) {
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        prompter.Inform(u"해당 경로의 파일이 없습니다."_s);
        return {};
    }
    const QString text = DecodeText(file.readAll());

    QJsonArray rows;
    QStringList names;
    bool haveNames = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (!haveNames) {
            for (QStringView name : line.split(u'\t')) {
                names << name.toString();
            }
            haveNames = true;
            continue;
        }
        if (line.isEmpty()) {
            continue;
        }
        const QList<QStringView> pieces = line.split(u'\t');
        QJsonObject row;
        for (qsizetype i = 0; i < names.size(); ++i) {
            row.insert(names.at(i), i < pieces.size() ? pieces.at(i).toString() : QString());
        }
        rows.append(row);
    }
    return rows;
}

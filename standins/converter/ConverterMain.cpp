// The stand-in converters and the study book wizard. One program, installed
// under each tool's name; the name picks what it does with the job on its
// channel:
//
//   ipm/ChangeVxExam        leaves the school service's files of the item
//                           (exam document, preview, picture package,
//                           explanation picture) and answers the explanation
//                           picture's height (NUMIRA_CONVERTER_HEIGHT, 480);
//                           with NUMIRA_CONVERTER_HEIGHT_FILE=1 it leaves the
//                           height in explain_height.dat instead
//   ipm/PelcraVediRuvar     checks that its exam folder holds the documents
//                           and signals
//   studybook/RedAvUzuzi    draws the picture of the document: the job's path
//                           with ".hwp" replaced by ".png"
//   studybook/StudyBookWizard  reads its job and signals
//
// Folders are found the program's way (NUMIRA_DATA_ROOT, the settings
// file, the roaming folder); NUMIRA_STANDIN_CHANNEL and NUMIRA_STANDIN_EVENT
// name another channel.

#include "platform/CodePage.h"
#include "platform/NamedEvent.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "platform/SharedMemory.h"
#include "store/FolderLayout.h"
#include "tools/ToolChannels.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "numira-standin-converter: %s\n", qPrintable(message));
    return 2;
}

QString Override(const char* variable, const QString& fallback) {
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? fallback : given;
}

QByteArray Png(QSize size, const QString& text) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkBlue, 2));
    painter.drawRect(image.rect().adjusted(1, 1, -2, -2));
    painter.setPen(Qt::black);
    painter.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The school service's files of the item and the explanation picture's
// height.
bool ConvertForSchool(const QJsonObject& job, QString& answer, QString* error) {
    const TSettings settings = LoadStartOptions({}, QProcessEnvironment::systemEnvironment()).settings;
    TUserInfo user;
    const TFolderLayout layout = TFolderLayout::FromSettings(settings, user);
    const qint32 key = job.value(u"vx_lecture_key"_s).toInt();
    const QString examFolder = layout.GetVxExamFolder(key);
    const QString label = u"exam %1 → %2"_s.arg(job.value(u"exam_key"_s).toInt()).arg(key);
    const qint32 height = qEnvironmentVariableIsSet("NUMIRA_CONVERTER_HEIGHT")
                              ? qEnvironmentVariableIntValue("NUMIRA_CONVERTER_HEIGHT")
                              : 480;
    const QString explain = layout.GetDataRoot(u"brenwick"_s) + u"/itempool/%1/%2-explain.png"_s.arg(key / 1000).arg(key);
    if (!WriteFileAtomically(examFolder + u"/%1.ryh"_s.arg(key), label.toUtf8(), error) ||
        !WriteFileAtomically(examFolder + u"/B%1.png"_s.arg(key, 9, 10, QLatin1Char('0')), Png({320, 200}, label),
                             error) ||
        !WriteFileAtomically(examFolder + u"/%1.zip"_s.arg(key), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
                             error) ||
        (height > 0 && !WriteFileAtomically(explain, Png({640, std::max(height, 1)}, label), error))) {
        return false;
    }
    if (qEnvironmentVariable("NUMIRA_CONVERTER_HEIGHT_FILE") == u"1"_s) {
        return WriteFileAtomically(layout.GetDataRoot() + u"/explain_height.dat"_s,
                                   QByteArray::number(height) + "\n", error);
    }
    answer = QString::number(height);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const QString program = QFileInfo(QFile::decodeName(argv[0])).completeBaseName().toLower();
    const TToolChannelInfo* channel = program == u"redavuzuzi"_s        ? &kDocumentConverterChannel
                                      : program == u"studybookwizard"_s ? &kStudyBookToolChannel
                                                                        : &kExamToolChannel;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QString error;
    const auto block =
        TSharedMemory::Open(Override("NUMIRA_STANDIN_CHANNEL", QString::fromLatin1(channel->mappingName)), &error);
    if (!block) {
        return Fail(error);
    }
    const auto event =
        TNamedEvent::Open(Override("NUMIRA_STANDIN_EVENT", QString::fromLatin1(channel->eventName)), &error);
    if (!event) {
        return Fail(error);
    }
    const qsizetype area = std::min<qsizetype>(block->size(), kToolAnswerOffset);
    const QString text =
        FromAnsi(QByteArray(block->data(), static_cast<qsizetype>(strnlen(block->data(), size_t(area)))));

    QString answer;
    bool done = true;
    if (program == u"redavuzuzi"_s) {
        QString picture = text;
        picture.replace(u".hwp"_s, u".png"_s);
        done = picture != text && WriteFileAtomically(picture, Png({800, 600}, QFileInfo(text).fileName()), &error);
    } else if (program == u"changevxexam"_s) {
        done = ConvertForSchool(QJsonDocument::fromJson(text.toUtf8()).object(), answer, &error);
    }
    if (!done) {
        // The manager hears nothing; it sees the converter end.
        return Fail(error.isEmpty() ? u"nothing to do with: "_s + text : error);
    }
    if (!answer.isEmpty() && block->size() > kToolAnswerOffset) {
        const QByteArray bytes = ToAnsi(answer);
        std::memcpy(block->data() + kToolAnswerOffset, bytes.constData(), size_t(bytes.size()) + 1);
    }
    event->set();
    return 0;
}

// The stand-in exam editor (installed as ipm/VediRuvar) and concept editor
// (ipm/DadedozOzezo). It takes its job from the hand-off channel, shows a
// small window with the item's name and, for an exam, its three answer types,
// and on "저장" writes into the item's folder of the local content store what
// the manager uploads afterwards: the one-line description, the source and
// print packages and the pictures of every present answer type (of an exam)
// or of every page (of a concept: "<key>-zoom-concept.png",
// "<key>-print-concept.png", "...2.png" for page 2, with the name drawn on
// the first page). Then it answers "EXAM_SAVE" ("CONCEPT_SAVE") and signals.
// Closing the window without saving answers nothing. Started without an item
// it makes a new local one ("local_exam/ek-<N>", "local_concept/ck-<N>"),
// numbered after the highest local number there.
//
// The store is found the program's way (NUMIRA_DATA_ROOT, the settings
// file, the roaming folder) for the user of the job. For tests:
//
//   NUMIRA_EDITOR_SCRIPT=save|cancel  act at once, without a window
//   NUMIRA_EDITOR_TYPES=D,Y,N         the answer types to save (obj, sbj, des)
//   NUMIRA_EDITOR_NAME=<text>         the name to save
//   NUMIRA_STANDIN_CHANNEL, NUMIRA_STANDIN_EVENT   another channel's names

#include "platform/CodePage.h"
#include "platform/NamedEvent.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "platform/SharedMemory.h"
#include "store/FileUtils.h"
#include "store/FolderLayout.h"
#include "store/Packages.h"
#include "tools/ToolChannels.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList kAnswerKinds = {u"obj"_s, u"sbj"_s, u"des"_s};
const QStringList kAnswerKindNames = {u"객관식"_s, u"주관식"_s, u"서술형"_s};

int Fail(const QString& message) {
    std::fprintf(stderr, "numira-standin-editor: %s\n", qPrintable(message));
    return 2;
}

// The item the editor works on and where its files go.
struct TEditJob {
    bool forConcept = false;
    bool isNew = false;
    QJsonObject info;   // "exam_info" / "concept_info" as handed over
    QJsonObject described;  // a concept's description found in its folder
    qint32 key = 0;
    QString name;
    std::array<QString, 3> options{u"D"_s, u"N"_s, u"N"_s};
    QString folder;
};

class TEditor {
public:
    TEditor(const TToolChannelInfo& channel, bool forConcept) : m_channel(channel), m_concept(forConcept) {}

    bool Open(QString* error) {
        const QString mapping = Override("NUMIRA_STANDIN_CHANNEL", QString::fromLatin1(m_channel.mappingName));
        const QString event = Override("NUMIRA_STANDIN_EVENT", QString::fromLatin1(m_channel.eventName));
        m_block = TSharedMemory::Open(mapping, error);
        if (!m_block) {
            return false;
        }
        m_event = TNamedEvent::Open(event, error);
        if (!m_event) {
            return false;
        }
        const qsizetype area = std::min<qsizetype>(m_block->size(), kToolAnswerOffset);
        const QByteArray text(m_block->data(), static_cast<qsizetype>(strnlen(m_block->data(), size_t(area))));
        const QJsonObject job = QJsonDocument::fromJson(FromAnsi(text).toUtf8()).object();
        const QJsonObject user = job.value(u"user_info"_s).toObject();
        m_user.school_key = user.value(u"school_key"_s).toInt();
        m_user.user_key = user.value(u"user_key"_s).toInt();
        m_job.forConcept = m_concept;
        m_job.info = job.value(m_concept ? u"concept_info"_s : u"exam_info"_s).toObject();
        m_job.key = m_job.info.value(m_concept ? u"concept_key"_s : u"exam_key"_s).toInt();
        m_job.isNew = m_job.key <= 0;
        m_job.name = m_job.info.value(m_concept ? u"concept_name"_s : u"exam_name"_s).toString();
        for (int i = 0; i < 3; ++i) {
            const QString option = m_job.info.value(kAnswerKinds[i] + u"_option"_s).toString();
            if (!option.isEmpty()) {
                m_job.options[size_t(i)] = option;
            }
        }
        m_settings = LoadStartOptions({}, QProcessEnvironment::systemEnvironment()).settings;
        m_layout = std::make_unique<TFolderLayout>(TFolderLayout::FromSettings(m_settings, m_user));
        if (m_concept && !m_job.isNew) {
            // What the concept's folder says of it (a local concept's own
            // description, or the one its downloaded package brought) is the
            // start; the job names the concept and its folder.
            const QString folder = m_layout->GetLocalContentFolder(
                m_job.key, u"concept"_s, m_job.info.value(u"concept_local"_s).toString());
            const QJsonObject saved =
                QJsonDocument::fromJson(ReadFirstLine(folder + u"/%1.dat"_s.arg(m_job.key)).toUtf8()).object();
            m_job.described = saved;
            if (m_job.name.isEmpty()) {
                m_job.name = saved.value(u"concept_name"_s).toString();
            }
        }
        return true;
    }

    TEditJob& job() { return m_job; }

    // Writes the item's files; false (with the reason) when any failed.
    bool Save(QString* error) {
        const QString type = m_concept ? u"concept"_s : u"exam"_s;
        const QString localMarker = m_concept ? u"local_concept"_s : u"local_exam"_s;
        QString marker = m_job.info.value(m_concept ? u"concept_local"_s : u"exam_local"_s).toString();
        if (m_job.isNew) {
            marker = localMarker;
            m_job.key = NextLocalKey(m_layout->GetUserFolder() + u'/' + localMarker);
        }
        m_job.folder = m_layout->GetLocalContentFolder(m_job.key, type, marker);
        if (!ForceFolder(m_job.folder)) {
            *error = u"폴더를 만들 수 없습니다: "_s + m_job.folder;
            return false;
        }
        return m_concept ? SaveConcept(error) : SaveExam(error);
    }

    void Answer(const QString& text) {
        const QByteArray bytes = ToAnsi(text).left(kToolAnswerSize - 1);
        char* area = m_block->data() + kToolAnswerOffset;
        std::memcpy(area, bytes.constData(), size_t(bytes.size()));
        area[bytes.size()] = '\0';
    }
    void Signal() { m_event->set(); }

private:
    static QString Override(const char* variable, const QString& fallback) {
        const QString given = qEnvironmentVariable(variable);
        return given.isEmpty() ? fallback : given;
    }

    // One more than the highest local number in use: of the item folders
    // ("ck-7") and of the descriptions ("7.dat") anywhere below.
    static qint32 NextLocalKey(const QString& markerFolder) {
        qint32 highest = 0;
        const QStringList entries = QDir(markerFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            const qsizetype dash = entry.indexOf(u'-');
            highest = std::max(highest, entry.mid(dash + 1).toInt());
        }
        for (const QString& path : FindFilesNatural(markerFolder, u"*.dat"_s)) {
            highest = std::max(highest, QFileInfo(path).completeBaseName().toInt());
        }
        return highest + 1;
    }

    QString Path(const QString& name) const { return m_job.folder + u'/' + name; }

    // A picture that shows what it is of and when it was saved, so that a
    // changed card is visible.
    bool Picture(const QString& name, QSize size, const QStringList& lines, QString* error) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0xfb, 0xfb, 0xf7));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x2b, 0x6c, 0xb0), 3));
        painter.drawRect(image.rect().adjusted(2, 2, -3, -3));
        QFont font = painter.font();
        font.setPixelSize(std::max(12, size.height() / 12));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect().adjusted(16, 12, -16, -12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         lines.join(u'\n'));
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return WriteFileAtomically(Path(name), png, error);
    }

    bool Documents(const QStringList& names, const QString& what, QString* error) const {
        for (const QString& name : names) {
            const QString text = u"%1 %2 (%3)\n"_s.arg(what, name, m_stamp);
            if (!WriteFileAtomically(Path(name), text.toUtf8(), error)) {
                return false;
            }
        }
        return true;
    }

    bool Package(const QString& archive, const QString& type, bool print, const QStringList& files,
                 QString* error) const {
        return ZipFiles(m_job.folder, archive, GetPackagePassword(m_settings, type, print), false, files, error);
    }

    bool SaveExam(QString* error) {
        const QString key = QString::number(m_job.key);
        QStringList sources;
        QStringList prints;
        for (int i = 0; i < 3; ++i) {
            const QString& option = m_job.options[size_t(i)];
            if (option != u"D"_s && option != u"Y"_s) {
                continue;
            }
            const QString& kind = kAnswerKinds[i];
            QStringList parts = {u"exam"_s, u"answer"_s, u"explain"_s};
            if (kind == u"obj"_s) {
                parts.insert(1, u"objective"_s);
            }
            for (const QString& part : parts) {
                sources << u"%1-%2.hwp"_s.arg(kind, part);
            }
            prints << u"%1-print.txt"_s.arg(kind);
            const QString title = u"%1 · %2 (%3)"_s.arg(m_job.name, kAnswerKindNames[i], option);
            const struct {
                QString name;
                QSize size;
            } pictures[] = {
                {u"%1-examzoom-%2.png"_s.arg(key, kind), {720, 480}},
                {u"%1-examcard-%2.png"_s.arg(key, kind), {320, 200}},
                {u"%1-web-%2-exam.png"_s.arg(key, kind), {640, 360}},
                {u"%1-web-%2-answer.png"_s.arg(key, kind), {640, 200}},
                {u"%1-web-%2-explain.png"_s.arg(key, kind), {640, 360}},
                {u"%1-web-%2-objective.png"_s.arg(key, kind), {640, 200}},
            };
            for (const auto& picture : pictures) {
                if (!Picture(picture.name, picture.size, {title, picture.name, m_stamp}, error)) {
                    return false;
                }
            }
        }
        if (!Documents(sources, m_job.name, error) || !Documents(prints, m_job.name, error) ||
            !Package(key + u"-exam.zip"_s, u"exam"_s, false, sources, error) ||
            !Package(key + u"-print.zip"_s, u"exam"_s, true, prints, error)) {
            return false;
        }
        // Removing an answer type removes its pictures too.
        for (int i = 0; i < 3; ++i) {
            const QString& option = m_job.options[size_t(i)];
            if (option == u"D"_s || option == u"Y"_s) {
                continue;
            }
            for (const QString& name : QDir(m_job.folder).entryList({u"*-%1.png"_s.arg(kAnswerKinds[i]),
                                                                     u"*-web-%1-*.png"_s.arg(kAnswerKinds[i])},
                                                                    QDir::Files)) {
                QFile::remove(Path(name));
            }
        }
        const QJsonObject& info = m_job.info;
        QJsonObject description{
            {u"exam_key"_s, m_job.key},
            {u"exam_name"_s, m_job.name},
            {u"difficulty"_s, info.value(u"difficulty"_s).toString(u"d2"_s)},
            {u"examtext_key"_s, info.value(u"examtext_key"_s).toInt()},
            {u"examtext_local"_s, info.value(u"examtext_local"_s).toString()},
            {u"obj_option"_s, m_job.options[0]},
            {u"sbj_option"_s, m_job.options[1]},
            {u"des_option"_s, m_job.options[2]},
            {u"obj_answer"_s, info.value(u"obj_answer"_s).toString()},
            {u"sbj_answer"_s, info.value(u"sbj_answer"_s).toString()},
            {u"stage_id"_s, info.value(u"stage_id"_s).toString()},
        };
        return WriteTextFile(Path(key + u".dat"_s),
                             QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact)), error);
    }

    // The concept's source document and package, its pages (the name on
    // the first), then its description: what it said before, with the name
    // and the number of pages of now and every member a concept has.
    bool SaveConcept(QString* error) {
        const QString key = QString::number(m_job.key);
        const QStringList sources = {u"concept.hwp"_s};
        if (!Documents(sources, m_job.name, error) ||
            !Package(key + u"-concept.zip"_s, u"concept"_s, false, sources, error)) {
            return false;
        }
        QJsonObject description = m_job.described;
        const int pages = std::max(1, description.value(u"image_cnt"_s).toInt());
        for (int page = 1; page <= pages; ++page) {
            const QString suffix = page == 1 ? QString() : QString::number(page);
            const QStringList lines = {u"개념 %1 · %2 / %3"_s.arg(key).arg(page).arg(pages),
                                       page == 1 ? m_job.name : u"%1 (계속)"_s.arg(m_job.name), m_stamp};
            if (!Picture(u"%1-zoom-concept%2.png"_s.arg(key, suffix), {480, 320}, lines, error) ||
                !Picture(u"%1-print-concept%2.png"_s.arg(key, suffix), {420, 594}, lines, error)) {
                return false;
            }
        }
        const auto keep = [&description](const QString& member, const QJsonValue& fallback) {
            if (!description.contains(member)) {
                description.insert(member, fallback);
            }
        };
        description.insert(u"concept_key"_s, m_job.key);
        description.insert(u"concept_name"_s, m_job.name);
        description.insert(u"image_cnt"_s, pages);
        keep(u"make_user_key"_s, m_user.user_key);
        keep(u"create_datetime"_s, QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
        keep(u"block_order"_s, 0);
        for (const QString& lecture : {u"base_lecture"_s, u"detail_lecture"_s, u"summary_lecture"_s}) {
            keep(lecture, 0);
        }
        keep(u"cl_key"_s, 0);
        return WriteTextFile(Path(key + u".dat"_s),
                             QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact)), error);
    }

    const TToolChannelInfo& m_channel;
    bool m_concept;
    std::unique_ptr<TSharedMemory> m_block;
    std::unique_ptr<TNamedEvent> m_event;
    TUserInfo m_user;
    TSettings m_settings;
    std::unique_ptr<TFolderLayout> m_layout;
    TEditJob m_job;
    QString m_stamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
};

// Saves, answers and signals; the user is told when the files could not be
// written (and nothing is answered).
bool SaveAndAnswer(TEditor& editor, bool forConcept, QWidget* window) {
    QString error;
    if (!editor.Save(&error)) {
        if (window) {
            QMessageBox::warning(window, u"저장"_s, u"저장하지 못했습니다.\n"_s + error);
        }
        std::fprintf(stderr, "numira-standin-editor: %s\n", qPrintable(error));
        return false;
    }
    editor.Answer(forConcept ? u"CONCEPT_SAVE"_s : u"EXAM_SAVE"_s);
    editor.Signal();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const QString program = QFileInfo(QFile::decodeName(argv[0])).completeBaseName().toLower();
    const bool forConcept = program == u"dadedozozezo"_s ||
                         qEnvironmentVariable("NUMIRA_STANDIN_CHANNEL").contains(u"DADEDOZOZEZO"_s);
    const QString script = qEnvironmentVariable("NUMIRA_EDITOR_SCRIPT");
    if (!script.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TEditor editor(forConcept ? kConceptToolChannel : kExamToolChannel, forConcept);
    QString error;
    if (!editor.Open(&error)) {
        return Fail(error);
    }
    TEditJob& job = editor.job();
    if (const QString name = qEnvironmentVariable("NUMIRA_EDITOR_NAME"); !name.isEmpty()) {
        job.name = name;
    }
    if (const QStringList types = qEnvironmentVariable("NUMIRA_EDITOR_TYPES").split(u','); types.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            job.options[size_t(i)] = types[i].trimmed();
        }
    }
    if (script == u"save"_s) {
        return SaveAndAnswer(editor, forConcept, nullptr) ? 0 : 1;
    }
    if (script == u"cancel"_s) {
        editor.Signal();
        return 0;
    }

    QWidget window;
    window.setWindowTitle(forConcept ? u"개념 편집기"_s : u"문항 편집기"_s);
    auto* layout = new QVBoxLayout(&window);
    auto* form = new QFormLayout();
    auto* nameEdit = new QLineEdit(job.name, &window);
    form->addRow(forConcept ? u"개념 이름"_s : u"문항 이름"_s, nameEdit);
    std::array<QComboBox*, 3> types{};
    if (!forConcept) {
        for (int i = 0; i < 3; ++i) {
            types[size_t(i)] = new QComboBox(&window);
            types[size_t(i)]->addItems({u"D"_s, u"Y"_s, u"N"_s});
            types[size_t(i)]->setCurrentText(job.options[size_t(i)]);
            form->addRow(kAnswerKindNames[i], types[size_t(i)]);
        }
    }
    layout->addLayout(form);
    auto* note = new QLabel(!job.isNew    ? u"키 %1"_s.arg(job.key)
                            : forConcept ? u"새 개념은 이 컴퓨터의 로컬 개념으로 저장됩니다."_s
                                         : u"새 문항은 이 컴퓨터의 로컬 문항으로 저장됩니다."_s,
                            &window);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(u"저장"_s, &window);
    auto* close = new QPushButton(u"닫기"_s, &window);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    QObject::connect(save, &QPushButton::clicked, &window, [&] {
        job.name = nameEdit->text().trimmed();
        if (!forConcept) {
            for (int i = 0; i < 3; ++i) {
                job.options[size_t(i)] = types[size_t(i)]->currentText();
            }
            if (std::count(job.options.begin(), job.options.end(), u"D"_s) > 1) {
                QMessageBox::warning(&window, u"저장"_s, u"기본 문제는 하나만 정할 수 있습니다."_s);
                return;
            }
        }
        if (SaveAndAnswer(editor, forConcept, &window)) {
            app.quit();
        }
    });
    window.resize(420, window.sizeHint().height());
    window.show();
    return app.exec();
}

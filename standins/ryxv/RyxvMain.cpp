// The stand-in lecture viewer. It takes the play command from the viewer
// channel the manager opened (or, started by hand, from "lecture.dat" in the
// data root), finds the unpacked lecture in the viewer's work folder and
// shows its pages in a small window; closing the window tells the manager it
// is done.
//
// The play command: "R&<school>&<user>&<1 concept, 2 exam>&0&1&1|,|<lecture key>|,||,||,||,|&END".
// The data root comes from the program's settings (NUMIRA_DATA_ROOT and the
// rest, as for the manager).
//
// For tests: NUMIRA_STANDIN_CHANNEL and NUMIRA_STANDIN_EVENT name another
// channel than the viewer's own; NUMIRA_RYXV_RECORD=<file> writes what the viewer got into the
// file (one "name=value" a line: command, dat, folder, pages, then one
// "page=" line per page picture) and ends at once. NUMIRA_RYXV_GRAB=<png>
// shows the window, saves a picture of it into the file and ends.

#include "platform/CodePage.h"
#include "platform/NamedEvent.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "platform/SharedMemory.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/FolderLayout.h"
#include "tools/ToolChannels.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct TPlayJob {
    QString command;
    qint32 schoolKey = 0;
    qint32 userKey = 0;
    bool concept_ = false;
    qint32 lectureKey = 0;
};

// Reads "R&school&user&kind&0&1&list&END"; nullopt for anything else.
std::optional<TPlayJob> ParseCommand(const QString& command) {
    const QStringList fields = command.split(u'&');
    if (fields.size() != 8 || fields[0] != "R"_L1 || fields[7] != "END"_L1) {
        return std::nullopt;
    }
    const QStringList list = fields[6].split(u"|,|"_s);
    TPlayJob job;
    job.command = command;
    bool ok[4] = {};
    job.schoolKey = fields[1].toInt(&ok[0]);
    job.userKey = fields[2].toInt(&ok[1]);
    job.concept_ = fields[3] == "1"_L1;
    job.lectureKey = list.size() > 1 ? list[1].toInt(&ok[2]) : 0;
    ok[3] = job.lectureKey > 0;
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        return std::nullopt;
    }
    return job;
}

// The page pictures in the order "lectureinfo.xml" lists the pages.
QStringList PagePictures(const QString& folder) {
    QFile file(folder + u"/lectureinfo.xml"_s);
    QStringList pictures;
    if (!file.open(QIODevice::ReadOnly)) {
        return pictures;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == "page"_L1) {
            const QString id = xml.attributes().value("id"_L1).toString();
            const QString picture = folder + u'/' + SafePathComponent(id) + u"/bgimg.png"_s;
            if (!id.isEmpty() && QFile::exists(picture)) {
                pictures << picture;
            }
        }
    }
    return pictures;
}

class TViewerWindow : public QWidget {
public:
    TViewerWindow(const TPlayJob& job, QStringList pages) : m_pages(std::move(pages)) {
        setWindowTitle(u"강의 뷰어 - %1"_s.arg(job.lectureKey));
        auto* layout = new QVBoxLayout(this);
        m_picture = new QLabel(this);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setMinimumSize(640, 400);
        m_picture->setStyleSheet(u"background: #26463a; color: white;"_s);
        layout->addWidget(m_picture, 1);
        auto* bar = new QHBoxLayout();
        m_previous = new QPushButton(u"이전"_s, this);
        m_next = new QPushButton(u"다음"_s, this);
        m_position = new QLabel(this);
        m_position->setAlignment(Qt::AlignCenter);
        auto* close = new QPushButton(u"닫기"_s, this);
        bar->addWidget(m_previous);
        bar->addWidget(m_position, 1);
        bar->addWidget(m_next);
        bar->addWidget(close);
        layout->addLayout(bar);
        connect(m_previous, &QPushButton::clicked, this, [this] { Show(m_page - 1); });
        connect(m_next, &QPushButton::clicked, this, [this] { Show(m_page + 1); });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        if (m_pages.isEmpty()) {
            m_picture->setText(u"강의 파일을 찾을 수 없습니다."_s);
            m_previous->setEnabled(false);
            m_next->setEnabled(false);
        } else {
            Show(0);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
        } else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown) {
            Show(m_page + 1);
        } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp) {
            Show(m_page - 1);
        } else {
            QWidget::keyPressEvent(event);
        }
    }

private:
    void Show(int page) {
        if (page < 0 || page >= m_pages.size()) {
            return;
        }
        m_page = page;
        m_picture->setPixmap(QPixmap(m_pages[page]));
        m_position->setText(u"%1 / %2"_s.arg(page + 1).arg(m_pages.size()));
        m_previous->setEnabled(page > 0);
        m_next->setEnabled(page + 1 < m_pages.size());
    }

    QStringList m_pages;
    int m_page = 0;
    QLabel* m_picture = nullptr;
    QLabel* m_position = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

QString ChannelName(const char* variable, const char* fallback) {
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? QString::fromLatin1(fallback) : given;
}

void SignalDone() {
    if (auto event = TNamedEvent::Open(ChannelName("NUMIRA_STANDIN_EVENT", kLectureViewerChannel.eventName))) {
        event->set();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const TSettings settings = LoadStartOptions({}, QProcessEnvironment::systemEnvironment()).settings;
    TUserInfo nobody;
    const QString playFile = TFolderLayout::FromSettings(settings, nobody).GetDataRoot() + u"/lecture.dat"_s;

    QString command;
    if (auto block = TSharedMemory::Open(ChannelName("NUMIRA_STANDIN_CHANNEL", kLectureViewerChannel.mappingName))) {
        command = FromAnsi(QByteArray(block->data(), static_cast<qsizetype>(strnlen(
                                                          block->data(), static_cast<size_t>(block->size())))));
    }
    if (command.isEmpty()) {
        command = ReadFirstLine(playFile);
    }
    const std::optional<TPlayJob> job = ParseCommand(command);

    QString folder;
    QStringList pages;
    if (job) {
        TUserInfo user;
        user.school_key = job->schoolKey;
        user.user_key = job->userKey;
        const TFolderLayout layout = TFolderLayout::FromSettings(settings, user);
        folder = layout.GetViewerWorkFolder(
            GetLectureFileName(job->concept_ ? u"concept"_s : u"exam"_s, job->lectureKey));
        pages = PagePictures(folder);
    }

    if (const QByteArray record = qgetenv("NUMIRA_RYXV_RECORD"); !record.isEmpty()) {
        QStringList lines{u"command="_s + command, u"dat="_s + ReadFirstLine(playFile), u"folder="_s + folder,
                          u"pages=%1"_s.arg(pages.size())};
        for (const QString& page : pages) {
            lines << u"page="_s + page;
        }
        const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
        TReplacingFile file(QString::fromLocal8Bit(record));
        const bool written = file.open() && file.write(text.constData(), text.size()) && file.commit();
        SignalDone();
        return written ? 0 : 1;
    }
    if (!job) {
        std::fprintf(stderr, "ryxv: no play command\n");
        SignalDone();
        return 2;
    }
    TViewerWindow window(*job, pages);
    window.show();
    if (const QByteArray grab = qgetenv("NUMIRA_RYXV_GRAB"); !grab.isEmpty()) {
        QApplication::processEvents();
        const bool saved = window.grab().save(QString::fromLocal8Bit(grab), "PNG");
        SignalDone();
        return saved ? 0 : 1;
    }
    const int result = app.exec();
    SignalDone();
    return result;
}

/*
 * Tests of the download and upload windows and their entry points DownloadFiles, DownloadSingle
 * and UploadFiles. Packages are zipped with the name and password the client expects and served
 * over plain HTTP. THeldFileServer holds back half of one file so a test can watch the bars or
 * stop the window mid-transfer. TBarLog records what the bars show, and WhenModal reaches a window
 * that an entry point opens and runs itself. The checks cover progress, stopping by Escape, close
 * or reject, the texts shown for failures, the reply log, and where a window is placed on the
 * screen.
 */
#include "net/dialogs/TransferDialogs.h"

#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "net/Params.h"
#include "net/dialogs/FormHttpDownload.h"
#include "net/dialogs/FormHttpUpload.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A package of the content type holding one file, as the server keeps it.
QByteArray MakePackage(const TSettings& settings, qint32 key, const QString& contentType,
                       const QByteArray& content) {
    // Writes the content as "<type>-<key>.bin" in a scratch folder, zips it under the package name
    // and password, and returns the zip's bytes, or empty if zipping fails. For example, key 55
    // with "examtext" gives the entry examtext-55.bin, the file the tests read back after a
    // download.
    QTemporaryDir work;
    const QString entry = contentType + u"-%1.bin"_s.arg(key);
    WriteBytes(work.filePath(entry), content);
    const QString name = GetPackageFileName(key, contentType);
    if (!ZipFiles(work.path(), name, GetPackagePassword(settings, contentType, false), false, {entry})) {
        return {};
    }
    return ReadBytes(work.filePath(name));
}

// The bars' values and texts as the window showed them.
struct TBarLog {
    // Every value the current-file bar took, in order.
    QList<int> current;
    // Only the non-empty texts of the batch bar, each read when its value changed.
    QStringList totals;
    void Watch(TTransferForm& form) {
        QObject::connect(form.gaugeCurrent, &QProgressBar::valueChanged, [this](int v) { current << v; });
        QObject::connect(form.gaugeTotal, &QProgressBar::valueChanged, [this, &form](int) {
            // A batch without files shows a busy bar without a text.
            if (!form.gaugeTotal->text().isEmpty()) {
                totals << form.gaugeTotal->text();
            }
        });
    }
    // Counts values strictly between 0 and 100, so only steps shown while a file was still
    // arriving are counted.
    int Intermediate() const {
        return static_cast<int>(
            std::count_if(current.begin(), current.end(), [](int v) { return v > 0 && v < 100; }));
    }
};

// A plain HTTP file server that holds back the second half of one file
// until the test lets it go.
class THeldFileServer {
public:
    // Serves each path in files under /websvr/ and answers 404 for any other path.
    THeldFileServer(QMap<QString, QByteArray> files, QString heldPath)
        : m_files(std::move(files)), m_heldPath(std::move(heldPath)) {
        m_server.Get(R"(/websvr/.+)", [this](const httplib::Request& req, httplib::Response& res) {
            const QString path = QString::fromStdString(req.path);
            if (!m_files.contains(path)) {
                res.status = 404;
                return;
            }
            const QByteArray data = m_files.value(path);
            // Only the exact held path is slowed; every other file is served without waiting.
            const bool held = path == m_heldPath;
            res.set_content_provider(
                static_cast<size_t>(data.size()), "application/zip",
                [this, data, held](size_t offset, size_t length, httplib::DataSink& sink) {
                    // For example, a 1000-byte file has a half of 500. Writes at offsets below 500
                    // stop at 500, and the write at offset 500 waits for the release.
                    const size_t half = static_cast<size_t>(data.size()) / 2;
                    if (held && offset >= half) {
                        // The wait is 500 steps of 10 ms, so an unreleased hold lasts at most 5 s
                        // before the rest is sent anyway.
                        for (int i = 0; i < 500 && !released; ++i) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }
                    }
                    // end is capped at the half before the hold, so the first writes never cross
                    // the midpoint even when httplib asks for more.
                    const size_t end = held && offset < half ? half : offset + length;
                    // Each write is the smallest of the bytes left before end, httplib's request
                    // and 64 KiB, so a large file arrives in many pieces.
                    const size_t n = std::min<size_t>({end - offset, length, 64 * 1024});
                    // The write's result is returned to httplib as the provider's result.
                    return sink.write(data.constData() + offset, n);
                });
        });
        // Binds to a free port on the loopback address; url() builds the base URL from it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the listener runs, so the first request cannot be refused.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~THeldFileServer() {
        // Setting released first ends any write waiting on the hold, so stop and join do not wait
        // out the 5 s.
        released = true;
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return u"http://127.0.0.1:%1"_s.arg(m_port); }

    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> released{false};

private:
    QMap<QString, QByteArray> m_files;
    QString m_heldPath;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace

TEST(DownloadDialog, BarsMoveWhileBytesFlow) {
    QTemporaryDir temp;
    const TSettings defaults = TestSettings(temp.path(), {});
    // 4 MiB of random bytes gives a package large enough for many progress steps.
    const QByteArray big = RandomBytes(4 * 1024 * 1024);
    const QByteArray passagePackage = MakePackage(defaults, 55, u"examtext"_s, "passage");
    const QByteArray examPackage = MakePackage(defaults, 1201, u"exam"_s, big);
    ASSERT_FALSE(examPackage.isEmpty());
    const QString examPath = GetPackageUrl({}, 1201, u"exam"_s);
    // The exam package is the held one; the passage package is served at once.
    THeldFileServer server({{GetPackageUrl({}, 55, u"examtext"_s), passagePackage}, {examPath, examPackage}},
                           examPath);
    TSettings settings = defaults;
    settings.serverUrl = server.url();
    TSessionKit kit(settings);

    // Exam(1201, 55) gives two files, the exam package and the passage package, so the batch bar's
    // maximum is 2.
    TFormHttpDownload form(kit.session, TFileType::alExam, {Exam(1201, 55)}, false);
    EXPECT_EQ(form.windowTitle(), "파일 다운로드 관리");
    EXPECT_EQ(form.labelTitle->text(), "문제 파일을 다운로드 중 입니다.");
    EXPECT_EQ(form.gaugeTotal->text(), "총 1 / 2 파일 다운로드중..");
    EXPECT_EQ(form.gaugeTotal->maximum(), 2);
    ASSERT_NE(form.findChild<QTimer*>(u"timerDownload"_s), nullptr);

    TBarLog bars;
    bars.Watch(form);
    bool sawHalf = false;
    // At 40 % or more while the batch bar reads 1, the held file has reached its hold. Releasing
    // it here lets the rest flow, and sawHalf shows that the bar was painted while bytes were
    // still held back.
    QObject::connect(form.gaugeCurrent, &QProgressBar::valueChanged, [&](int value) {
        // Half of the exam package has arrived and the rest is held back:
        // the window is painting its bars while the transfer runs.
        if (value >= 40 && value < 100 && !sawHalf && form.gaugeTotal->value() == 1) {
            sawHalf = true;
            server.released = true;
        }
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted) << form.errorText().toStdString();
    EXPECT_TRUE(sawHalf);
    // At least 10 values between 0 and 100 show that the bar moved as pieces arrived, not only at
    // the start and end.
    EXPECT_GE(bars.Intermediate(), 10);
    EXPECT_EQ(bars.current.last(), 100);
    EXPECT_EQ(bars.totals, (QStringList{"총 1 / 2 파일 다운로드중..", "총 2 / 2 파일 다운로드중.."}));
    // Compared with == inside EXPECT_TRUE, so a mismatch prints no 4 MiB dump.
    EXPECT_TRUE(ReadBytes(kit.layout.GetLocalContentFolder(1201, u"exam"_s) + u"/exam-1201.bin"_s) == big);
    EXPECT_EQ(ReadBytes(kit.layout.GetLocalContentFolder(55, u"examtext"_s) + u"/examtext-55.bin"_s),
              "passage");
}

// Each case stops the window while the exam package is held at its midpoint and checks what is
// left on disk.
TEST(DownloadDialog, CloseAndEscapeStopTheFileOnItsWay) {
    QTemporaryDir temp;
    const TSettings defaults = TestSettings(temp.path(), {});
    const QByteArray passagePackage = MakePackage(defaults, 55, u"examtext"_s, "passage");
    const QByteArray examPackage = MakePackage(defaults, 1201, u"exam"_s, RandomBytes(4 * 1024 * 1024));
    const QString examPath = GetPackageUrl({}, 1201, u"exam"_s);
    struct Case {
        const char* name;
        std::function<void(TFormHttpDownload&)> stop;
    };
    const QList<Case> cases = {
        {"Escape", [](TFormHttpDownload& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"the close button", [](TFormHttpDownload& form) { form.close(); }},
        {"reject", [](TFormHttpDownload& form) { form.reject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second half of the exam package is held back for five seconds.
        THeldFileServer server(
            {{GetPackageUrl({}, 55, u"examtext"_s), passagePackage}, {examPath, examPackage}}, examPath);
        TSettings settings = defaults;
        settings.serverUrl = server.url();
        // Each case gets its own data folder, so files kept by one case cannot mask a leftover
        // from another.
        settings.dataFolder = temp.filePath(QString::fromLatin1(c.name));
        TSessionKit kit(settings);

        QElapsedTimer sinceStop;
        bool stopped = false;
        // DownloadFiles creates and runs the window itself, so the hook is placed through
        // WhenModal; the form is the connection's context, so the connection ends with the window.
        WhenModal<TFormHttpDownload>([&](TFormHttpDownload* form) {
            QObject::connect(form->gaugeCurrent, &QProgressBar::valueChanged, form, [&, form](int value) {
                if (value >= 40 && !stopped && form->gaugeTotal->value() == 1) {
                    stopped = true;
                    sinceStop.start();
                    c.stop(*form);
                }
            });
        });
        EXPECT_FALSE(DownloadFiles(kit.session, TFileType::alExam, {Exam(1201, 55)}));
        ASSERT_TRUE(stopped);
        // 2 s is well under the 5 s hold, so the stop must have aborted the transfer rather than
        // waited for it to finish.
        EXPECT_LT(sinceStop.elapsed(), 2000);
        EXPECT_EQ(kit.prompter.messages, QStringList{u"파일 전송이 취소되었습니다."_s});
        // The passage that arrived before stays; nothing of the exam package
        // is left, not even a part of it.
        EXPECT_EQ(ReadBytes(kit.layout.GetLocalContentFolder(55, u"examtext"_s) + u"/examtext-55.bin"_s),
                  "passage");
        const QString examFolder = kit.layout.GetLocalContentFolder(1201, u"exam"_s);
        // Hidden files are listed too, so no partial or hidden file of the exam package may
        // remain.
        EXPECT_EQ(QDir(examFolder).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST(DownloadDialog, DownloadFilesShowsTheFailedItemsText) {
    TDevServerHarness harness;
    TSessionKit kit(harness.settings());
    // The package is written into the harness server's files folder at its package URL path, where
    // the download requests it.
    const QString folder = QString::fromStdString(harness.server().dataDir()) + u"/files"_s;
    const QByteArray package = MakePackage(kit.settings, 7, u"concept"_s, "concept seven");
    ASSERT_TRUE(WriteBytes(folder + GetPackageUrl({}, 7, u"concept"_s), package));

    TConceptInfo present;
    present.concept_key = 7;
    EXPECT_TRUE(DownloadSingle(kit.session, present, TFileType::alConcept));
    EXPECT_EQ(ReadBytes(kit.layout.GetLocalContentFolder(7, u"concept"_s) + u"/concept-7.bin"_s),
              "concept seven");
    EXPECT_TRUE(kit.prompter.messages.isEmpty());

    TDownloadList items{Exam(77, 0), Exam(78, 0)};
    // Neither exam exists, yet only one message is shown, and it names 77.
    EXPECT_FALSE(DownloadFiles(kit.session, TFileType::alExam, std::move(items), false));
    EXPECT_EQ(kit.prompter.messages, QStringList{"77 문항은 없는 문항입니다."});

    TLectureDownInfo lecture;
    lecture.lecture_key = 42;
    lecture.content_type = u"exam"_s;
    lecture.download_path = kit.layout.GetLocalLectureFolder(42) + u"/B000000042.ryx"_s;
    kit.prompter.messages.clear();
    EXPECT_FALSE(DownloadSingle(kit.session, lecture, TFileType::alLecture));
    EXPECT_EQ(kit.prompter.messages, QStringList{"42 강의는 없는 강의입니다."});
    // A missing lecture leaves no file at its download path.
    EXPECT_FALSE(QFileInfo::exists(lecture.download_path));
}

TEST(UploadDialog, ReplyGoesThroughTheEnvelopeAndFailuresShowTheirText) {
    QTemporaryDir files;
    QStringList three;
    for (const QString& name : {u"1-exam.zip"_s, u"1-examcard-obj.png"_s, u"1-examzoom-obj.png"_s}) {
        three << files.filePath(name);
        ASSERT_TRUE(WriteBytes(three.last(), RandomBytes(300000)));
    }
    // Every failed upload adds this text after the failure's own text, as the failing cases'
    // message lists show.
    const QString emptyReply = u"잘못된 데이터 입니다."_s;
    struct Case {
        const char* name;
        QByteArray reply; // empty: nothing listens
        QStringList files;
        bool ret;
        QStringList messages;
        QStringList totals;
    };
    const QList<Case> cases = {
        {"three files",
         TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"exam_key":1}})"),
         three,
         true,
         {},
         {"총 1 / 3 파일 업로드중.."}},
        {"description only",
         TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"exam_key":1}})"),
         {},
         true,
         {},
         {}},
        {"error status",
         TScriptedServer::Response(500, "Internal Server Error", "trace"),
         three,
         false,
         {ProtocolErrorText(500, u"Internal Server Error"_s), emptyReply},
         {"총 1 / 3 파일 업로드중.."}},
        {"no server",
         {},
         three,
         false,
         {u"서버에 연결할 수 없습니다. 네트워크 연결을 확인하세요."_s, emptyReply},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(TScriptedServer::Always(c.reply));
        QTemporaryDir temp;
        // An empty reply again selects ClosedUrl, so the connection is refused.
        const QString base = c.reply.isEmpty() ? ClosedUrl() : server.url();
        TSessionKit kit(TestSettings(temp.path(), base));

        TBarLog bars;
        QString caption;
        QString initialTotal;
        WhenModal<TFormHttpUpload>([&](TFormHttpUpload* form) {
            caption = form->windowTitle();
            // The batch bar's text is read when the window opens, before any value changes; the
            // log itself records only texts shown at changes.
            initialTotal = form->gaugeTotal->text();
            bars.Watch(*form);
        });
        TPostResult result;
        UploadFiles(kit.session, TFileType::alExam, QJsonObject{{"exam_key", 1}}, c.files, result,
                    u"/application/upload.json"_s);
        EXPECT_EQ(caption, "파일 업로드 관리");
        if (!c.files.isEmpty()) {
            EXPECT_EQ(initialTotal, "총 1 / 3 파일 업로드중..");
        }
        EXPECT_EQ(result.ret, c.ret);
        // A JSON value is present exactly when the call succeeded.
        EXPECT_EQ(result.json.has_value(), c.ret);
        EXPECT_EQ(kit.prompter.messages, c.messages);
        EXPECT_EQ(bars.totals, c.totals);
        if (!c.reply.isEmpty()) {
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests()[0].path, "/application/upload.json");
        }
        if (c.ret) {
            // A successful reply is appended to the reply log followed by a newline.
            EXPECT_EQ(ReadBytes(kit.layout.GetReplyLogPath()), R"({"code":"OK","value":{"exam_key":1}})"
                                                               "\n");
            if (!c.files.isEmpty()) {
                EXPECT_GE(bars.Intermediate(), 1);
                EXPECT_EQ(bars.current.last(), 100);
            }
        }
    }
}

// Escape during an upload gives one cancel message, not the cancel plus the empty-reply text that
// other failures add.
TEST(UploadDialog, EscapeStopsTheUploadWithOneMessage) {
    QTemporaryDir files;
    const QString file = files.filePath(u"1-exam.zip"_s);
    ASSERT_TRUE(WriteBytes(file, RandomBytes(300000)));
    // The server takes the files, then keeps the reply back.
    TScriptedServer server([](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
        // The reply is sent only if Pause reports true after up to 5 s; otherwise nothing is sent.
        if (reply.Pause(std::chrono::seconds(5))) {
            reply.Send(TScriptedServer::Response(200, "OK", R"({"code":"OK"})"));
        }
    });
    QTemporaryDir temp;
    TSessionKit kit(TestSettings(temp.path(), server.url()));
    QElapsedTimer sinceStop;
    WhenModal<TFormHttpUpload>([&](TFormHttpUpload* form) {
        // Escape is pressed 300 ms after the window opens, while the server is still holding back
        // its reply.
        QTimer::singleShot(300, form, [&, form] {
            sinceStop.start();
            QTest::keyClick(form, Qt::Key_Escape);
        });
    });
    TPostResult result;
    UploadFiles(kit.session, TFileType::alExam, QJsonObject{{"exam_key", 1}}, {file}, result,
                u"/application/upload.json"_s);
    EXPECT_TRUE(sinceStop.isValid());
    // 2 s is well under the server's 5 s pause, so Escape ended the wait itself.
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_FALSE(result.ret);
    EXPECT_FALSE(result.json.has_value());
    // The stop, and not the empty reply that follows a failed upload as well.
    EXPECT_EQ(kit.prompter.messages, QStringList{u"파일 전송이 취소되었습니다."_s});
}

// A window is centred on the screen's full geometry. For example, a 200×100 window on a 1920×1080
// screen at the origin is placed at (860, 490).
TEST(TransferDialogs, CentredOnTheScreenAndClampedToTheWorkArea) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QSize size;
        bool clamp;
        QPoint expected;
    };
    // 400 wider and 200 taller than the screen, so centring alone puts its corner 200 left of and
    // 100 above the screen.
    const QSize huge(screen.width() + 400, screen.height() + 200);
    const Case cases[] = {
        {{200, 100},
         false,
         QPoint(screen.left() + (screen.width() - 200) / 2, screen.top() + (screen.height() - 100) / 2)},
        {huge, false, QPoint(screen.left() - 200, screen.top() - 100)},
        {huge, true, work.topLeft()},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.size);
        CentreOnScreen(window, c.clamp);
        EXPECT_EQ(window.pos(), c.expected) << c.size.width() << " " << c.clamp;
    }
}

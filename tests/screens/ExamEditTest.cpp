/*
 * Drives the exam-management screen through editing scenarios against the demo server database
 * and, where a test needs it, a scripted HTTP server. The shell subclass lets each test supply
 * what the exam editor does: the callback writes exam and passage files into the local store, as
 * an editor would, then returns "EXAM_SAVE" or "EXAM_CLOSE". PartsOf splits the multipart bodies
 * captured by the scripted server, and FileNames and DescriptionOf read from those parts what was
 * uploaded. SetUp builds and shows the screen, and ShowServerExam rewrites a demo exam's options
 * in the server database, then opens its folder and returns its card.
 */
#include "CardScreenFixture.h"
#include "LocalStore.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "SessionKit.h"
#include "screens/exams/FrameExamManage.h"
#include "store/FileUtils.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The main window's part: the exam editor is a function of the test.
class TEditorShell : public TFakeShell {
public:
    // The base call records the call (the tests read editor.calls afterwards); then the test's
    // editor result is returned, or an empty string when no editor function is set.
    QString ExecuteVediRuvar(const TExamInfo* exam) override {
        TFakeShell::ExecuteVediRuvar(exam);
        return editor ? editor(exam) : QString();
    }
    // Reassigned per scenario; captures by reference in the tests must outlive the click that
    // triggers them.
    std::function<QString(const TExamInfo*)> editor;
};

// One part of a multipart request.
struct TPart {
    // name comes from the part's name="..." header; filename stays empty for parts that are not
    // files; content is everything after the blank line that ends the part's headers.
    QByteArray name;
    QByteArray filename;
    QByteArray content;
};

// Splits the body at each "--" plus boundary; a part runs from just after its boundary line's CRLF
// to the CRLF before the next boundary.
QList<TPart> PartsOf(const TScriptedServer::Request& request) {
    const QByteArray type = request.headers.value("content-type");
    // 9 is the length of "boundary=", so mid takes the rest of the header as the boundary value.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    static const QRegularExpression kName(u"; name=\"([^\"]*)\""_s);
    static const QRegularExpression kFile(u"filename=\"([^\"]*)\""_s);
    QList<TPart> parts;
    qsizetype pos = request.body.indexOf(boundary);
    while (pos >= 0) {
        // The 2 skips the CRLF that ends the boundary line.
        const qsizetype start = pos + boundary.size() + 2;
        const qsizetype next = request.body.indexOf(boundary, start);
        // The closing delimiter has no boundary after it, so the loop stops there and the trailing
        // "--" is never read as a part.
        if (next < 0) {
            break;
        }
        // The 2 drops the CRLF before the next boundary: with boundary "--b",
        // "--b\r\nH\r\n\r\nX\r\n--b" gives start 5, next 13 and the chunk "H\r\n\r\nX".
        const QByteArray chunk = request.body.mid(start, next - start - 2);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        const QString headers = QString::fromUtf8(chunk.left(headerEnd));
        // The leading "; " keeps kName from matching inside filename="...", where "name=" follows
        // "file" instead.
        parts.append({kName.match(headers).captured(1).toUtf8(), kFile.match(headers).captured(1).toUtf8(),
                      chunk.mid(headerEnd + 4)});
        // Starting from next makes that boundary the opening of the following part.
        pos = next;
    }
    return parts;
}

// Keeps the order in which the parts appear in the body; the tests compare the lists exactly,
// order included.
QStringList FileNames(const TScriptedServer::Request& request) {
    QStringList names;
    for (const TPart& part : PartsOf(request)) {
        if (!part.filename.isEmpty()) {
            names << QString::fromUtf8(part.filename);
        }
    }
    return names;
}

// Only the first part with that name is read; an empty object when none matches or its content is
// not a JSON object.
QJsonObject DescriptionOf(const TScriptedServer::Request& request, const QByteArray& field) {
    for (const TPart& part : PartsOf(request)) {
        if (part.name == field) {
            return QJsonDocument::fromJson(part.content).object();
        }
    }
    return {};
}

// mkpath creates any missing folders of the store. A single solid colour lets tests tell which
// picture a card shows by sampling its centre.
void SavePicture(const QString& path, QColor color) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(310, 200, QImage::Format_RGB32);
    picture.fill(color);
    // ASSERT_TRUE here returns only from this helper, so the calling test keeps running after a
    // failed save.
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

// harness, layout, settings, prompter, session, icons, Open, ShownKeys and CartCount used below
// come from TCardScreenFixture.
class ExamEditing : public ::testing::Test, public TCardScreenFixture<TFrameExamManage> {
protected:
    void SetUp() override {
        // editContext carries the editor shell, so the screen's editor calls reach the test's
        // callback.
        screen = std::make_unique<TFrameExamManage>(editContext, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        driver = std::make_unique<TScreenDriver>(screen.get());
    }

    // local names the marker folder: the tests pass "exam" for exams on the server and
    // "local_exam" for exams kept only on this computer.
    QString ExamStore(qint32 key, const QString& local) const {
        return layout.GetLocalContentFolder(key, u"exam"_s, local);
    }
    QString PassageStore(qint32 key, const QString& local) const {
        return layout.GetLocalContentFolder(key, u"examtext"_s, local);
    }
    // A demo exam of the server with these options and no passage; its
    // folder is shown.
    TFrameExam* ShowServerExam(qint32 key, const char* obj, const char* sbj, const char* des) {
        // Sets the three answer-type options and clears the passage link before the folder is
        // opened, so the card is built from these values.
        harness.server().db().Exec("UPDATE exams SET obj_option = ?, sbj_option = ?, des_option = ?, "
                                   "examtext_key = 0 WHERE exam_key = ?",
                                   {std::string(obj), std::string(sbj), std::string(des), std::int64_t{key}});
        // The exam's folder key is read back from the server database, and opening that folder
        // shows the card.
        Open(static_cast<qint32>(
            devserver::AsInt(harness.server()
                                 .db()
                                 .Query("SELECT cl_key FROM exams WHERE exam_key = ?", {std::int64_t{key}})
                                 .at(0)
                                 .at(0))));
        return CardOf(key);
    }
    // Linear search over the cards now built; nullptr when the exam is not shown. Tests call it
    // again after a rebuild instead of keeping an old pointer.
    TFrameExam* CardOf(qint32 key) const {
        for (TFrameExam* card : driver->Cards<TFrameExam>()) {
            if (card->examInfo->exam_key == key) {
                return card;
            }
        }
        return nullptr;
    }
    // Joins the options in obj, sbj, des order: "D", "Y", "N" gives "DYN"; "-" when the exam has
    // no row.
    QString ServerOptions(qint32 key) {
        const auto rows = harness.server().db().Query(
            "SELECT obj_option || sbj_option || des_option FROM exams WHERE exam_key = ?",
            {std::int64_t{key}});
        return rows.empty() ? u"-"_s : QString::fromStdString(devserver::AsText(rows[0][0]));
    }
    // An invalid QColor while no picture is shown, which the wait loops treat as "not loaded yet".
    static QColor CentreOf(TFrameExam* card) {
        const QImage shown = card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }
    // The tests read 4 from a "Y" type's icon and 3 from a "D" type's icon.
    static int IconIndex(TFrameExam* card, const char* icon) {
        return card->findChild<TCardImage*>(QString::fromLatin1(icon))->imageIndex;
    }
    // A right click on one of a card's answer-type icons, choosing an item of
    // its menu; the enabled items.
    static QStringList ChooseFromTypeMenu(TFrameExam* card, const char* icon, const QString& item) {
        // The event goes to a point inside the icon; ChooseFromMenu picks item from the menu that
        // opens and returns the enabled items, so an empty item only lists them.
        auto* image = card->findChild<TCardImage*>(QString::fromLatin1(icon));
        return TScreenDriver::ChooseFromMenu(
            [image] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                        image->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(image, &event);
            },
            item);
    }

    // Declared before editContext, which is built from it, since members are initialised in
    // declaration order.
    TEditorShell editor;
    TScreenContext editContext{session, editor, icons};
};

} // namespace

// The passage must go up first: the exam description sent afterwards carries the server's passage
// key (30777) instead of the local 900007.
TEST_F(ExamEditing, ASavedServerExamWithALocalPassageUploadsThePassageThenTheExam) {
    const qint32 key = devserver::kDemoFirstExamKey;
    TFrameExam* card = ShowServerExam(key, "D", "N", "N");
    ASSERT_NE(card, nullptr);
    const qint32 folder = card->examInfo->cl_key;
    ASSERT_GT(folder, 0);

    // Answers only the two upload endpoints; every other path gets a 404.
    TScriptedServer server([](const TScriptedServer::Request& request) {
        if (request.path.endsWith("createExamText.json")) {
            return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"examTextKey":30777}})");
        }
        if (request.path.endsWith("editExamFile.json")) {
            return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":null})");
        }
        return TScriptedServer::Response(404, "Not Found", "");
    });
    // From here on the screen's uploads go to this server instead of the harness.
    settings.serverUrl = server.url();

    // The editor closes without saving: nothing is sent.
    editor.editor = [](const TExamInfo*) { return u"EXAM_CLOSE"_s; };
    // The edit link calls the shell's ExecuteVediRuvar; closing without saving must send nothing.
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);
    EXPECT_TRUE(server.requests().isEmpty());

    // The editor saves the exam with a new subjective type and a passage that
    // exists only on this computer.
    const QString exam = ExamStore(key, u"exam"_s);
    const QString passage = PassageStore(900007, u"local_examtext"_s);
    editor.editor = [&](const TExamInfo*) {
        WriteTextFile(
            u"%1/%2.dat"_s.arg(exam).arg(key),
            u"{\"exam_key\":%1,\"examtext_key\":900007,\"examtext_local\":\"local_examtext\","
            "\"obj_option\":\"D\",\"sbj_option\":\"Y\",\"des_option\":\"N\",\"stage_id\":\"high\"}"_s.arg(
                key));
        // Seven exam files are written, but six are expected in the upload: examcard-des.png is
        // left out, matching des_option "N".
        for (const QString& name :
             {u"print.zip"_s, u"exam.zip"_s, u"examcard-obj.png"_s, u"web-obj-exam.png"_s,
              u"examzoom-obj.png"_s, u"examcard-sbj.png"_s, u"examcard-des.png"_s}) {
            WriteBytes(u"%1/%2-%3"_s.arg(exam).arg(key).arg(name), "x");
        }
        WriteTextFile(passage + u"/900007.dat"_s,
                      u"{\"examtext_key\":900007,\"examtext_local\":\"local_examtext\"}"_s);
        WriteBytes(passage + u"/900007-zoom-text.png"_s, "x");
        WriteBytes(passage + u"/900007-text.zip"_s, "x");
        return u"EXAM_SAVE"_s;
    };
    // This click runs the saving editor, whose files trigger the passage upload and then the exam
    // upload checked below.
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);
    const QList<TScriptedServer::Request> requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_TRUE(requests[0].path.endsWith("/examtext_manage/createExamText.json"))
        << requests[0].path.toStdString();
    // The expected order is zip before zoom picture, not the order in which the files were
    // written.
    EXPECT_EQ(FileNames(requests[0]), (QStringList{u"900007-text.zip"_s, u"900007-zoom-text.png"_s}));
    const QJsonObject sentPassage = DescriptionOf(requests[0], "pExamTextInfo");
    // The passage is sent with the folder and exam it belongs to.
    EXPECT_EQ(sentPassage.value("cl_key").toInteger(), folder);
    EXPECT_EQ(sentPassage.value("exam_key").toInteger(), key);

    EXPECT_TRUE(requests[1].path.endsWith("/exam_manage/editExamFile.json"))
        << requests[1].path.toStdString();
    const QString k = QString::number(key);
    // The exam's files are expected in this order: zips, zoom picture, then the card pictures.
    EXPECT_EQ(FileNames(requests[1]), (QStringList{k + u"-exam.zip"_s, k + u"-print.zip"_s,
                                                   k + u"-examzoom-obj.png"_s, k + u"-examcard-obj.png"_s,
                                                   k + u"-web-obj-exam.png"_s, k + u"-examcard-sbj.png"_s}));
    const QJsonObject sentExam = DescriptionOf(requests[1], "pExamInfo");
    EXPECT_EQ(sentExam.value("examtext_key").toInteger(), 30777);
    EXPECT_EQ(sentExam.value("sbj_option").toString(), "Y");

    // The record is linked to the new passage and the card shows the new type.
    EXPECT_EQ(card->examInfo->examtext_key, 30777);
    EXPECT_EQ(card->examInfo->stage_id, "high");
    EXPECT_EQ(IconIndex(card, "imageSbj"), 4);
    // Both clicks reached the shell, including the one whose editor closed without saving.
    EXPECT_EQ(editor.calls,
              (QStringList{u"ExecuteVediRuvar %1"_s.arg(key), u"ExecuteVediRuvar %1"_s.arg(key)}));

    // The exam's description names the server's passage now: saving again
    // edits the exam and creates no second passage.
    const QJsonObject saved =
        QJsonDocument::fromJson(ReadFirstLine(u"%1/%2.dat"_s.arg(exam).arg(key)).toUtf8()).object();
    EXPECT_EQ(saved.value("examtext_key").toInteger(), 30777);
    EXPECT_EQ(saved.value("examtext_local").toString(), "examtext");
    EXPECT_EQ(saved.value("stage_id").toString(), "high");
    editor.editor = [](const TExamInfo*) { return u"EXAM_SAVE"_s; };
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);
    QList<TScriptedServer::Request> again;
    // Only requests made after the first save, and only those ending in ".json", are counted.
    for (const auto& request : server.requests().mid(requests.size())) {
        if (request.path.endsWith(".json")) {
            again << request;
        }
    }
    ASSERT_EQ(again.size(), 1) << again.last().path.toStdString();
    EXPECT_TRUE(again[0].path.endsWith("/exam_manage/editExamFile.json")) << again[0].path.toStdString();
    EXPECT_EQ(DescriptionOf(again[0], "pExamInfo").value("examtext_key").toInteger(), 30777);
}

TEST_F(ExamEditing, AnEditedExamsCardShowsTheServersNewPicture) {
    // A different demo exam from the first test, so one test's changes to the server record do not
    // affect the other.
    const qint32 key = devserver::kDemoFirstExamKey + 1;
    TFrameExam* card = ShowServerExam(key, "D", "Y", "N");
    ASSERT_NE(card, nullptr);
    // Pictures load asynchronously; each wait gives up after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->hasPicture(); }, 5000));
    // The subjective picture has been seen before the edit.
    const QColor before = CentreOf(card);
    TScreenDriver::ClickIn(card, u"imageSbj"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return CentreOf(card).isValid() && card->examType == "sbj"_L1; }, 5000));
    TScreenDriver::ClickIn(card, u"imageObj"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreOf(card) == before; }, 5000));
    const QString exam = ExamStore(key, u"exam"_s);
    editor.editor = [&](const TExamInfo*) {
        WriteTextFile(
            u"%1/%2.dat"_s.arg(exam).arg(key),
            u"{\"exam_key\":%1,\"examtext_key\":0,\"examtext_local\":\"examtext\",\"obj_option\":\"D\","
            "\"sbj_option\":\"Y\",\"des_option\":\"N\",\"stage_id\":\"mid\"}"_s.arg(key));
        // Red and blue mark which of the edited pictures the card shows; neither was the colour
        // before the edit.
        SavePicture(u"%1/%2-examcard-obj.png"_s.arg(exam).arg(key), Qt::red);
        SavePicture(u"%1/%2-examcard-sbj.png"_s.arg(exam).arg(key), Qt::blue);
        return u"EXAM_SAVE"_s;
    };
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);
    // The card must leave the picture it had already shown and display the edited red one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CentreOf(card) == QColor(Qt::red); }, 5000));
    // "DYN" shows that the saved options reached the server.
    EXPECT_EQ(ServerOptions(key), "DYN");
    // The other type's new picture is on the server too, and shown.
    ASSERT_EQ(IconIndex(card, "imageSbj"), 4);
    TScreenDriver::ClickIn(card, u"imageSbj"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CentreOf(card) == QColor(Qt::blue); }, 5000));
    // A passing edit produces no prompts at all.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamEditing, LocalExamsBecomeServerExamsSharingOnePassage) {
    const qint32 target = devserver::kDemoEmptyFolder;
    ASSERT_NE(Open(target), nullptr);
    // Counted before the upload so that exactly one new passage can be checked.
    const qint64 passagesBefore =
        devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM passages").at(0).at(0));
    // 11 and 13 share a local passage, the server refuses 12 (two base types),
    // and 14's description is broken after it went into the cart. 15 uses the
    // passage too but stays out of the cart.
    const QString passage = PassageStore(900001, u"local_examtext"_s);
    ASSERT_TRUE(WriteTextFile(
        passage + u"/900001.dat"_s,
        u"{\"examtext_key\":900001,\"examtext_local\":\"local_examtext\",\"cl_key\":0,\"exam_key\":0}"_s));
    SavePicture(passage + u"/900001-zoom-text.png"_s, Qt::green);
    // Keys 11, 13 and 15 point at passage 900001; key 12 gets sbj_option "D" next to obj_option
    // "D", two base types.
    for (const qint32 key : {11, 12, 13, 14, 15}) {
        const QString folder = ExamStore(key, u"local_exam"_s);
        const bool shares = key == 11 || key == 13 || key == 15;
        ASSERT_TRUE(WriteTextFile(
            u"%1/%2.dat"_s.arg(folder).arg(key),
            u"{\"exam_key\":%1,\"exam_name\":\"로컬 %1\",\"difficulty\":\"d3\",\"examtext_key\":%2,"
            "\"examtext_local\":\"%3\",\"obj_option\":\"D\",\"sbj_option\":\"%4\",\"des_option\":\"N\","
            "\"stage_id\":\"mid\"}"_s.arg(key)
                .arg(shares ? 900001 : 0)
                .arg(shares ? u"local_examtext"_s : u"examtext"_s)
                .arg(key == 12 ? u"D"_s : u"N"_s)));
        SavePicture(u"%1/%2-examcard-obj.png"_s.arg(folder).arg(key), Qt::red);
    }
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(ShownKeys(), (std::vector<qint32>{11, 12, 13, 14, 15}));
    // Slots 0 to 3 put exams 11 to 14 into the cart; 15 stays out but keeps using the passage.
    for (int slot = 0; slot < 4; ++slot) {
        driver->ClickSelect(slot);
    }
    // Breaking 14's description only after selection shows that the upload reads the file again
    // and reports it.
    ASSERT_TRUE(WriteTextFile(ExamStore(14, u"local_exam"_s) + u"/14.dat"_s, u"{broken"_s));

    // Triggering "menuItemCreateExam" on the target folder's context menu creates server exams
    // from the cart.
    const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(target));
    QAction* create = menu->findChild<QAction*>(u"menuItemCreateExam"_s);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    create->trigger();
    driver->WaitBuilt();

    // 11 and 13 share one local passage, so only one server passage is created for both.
    EXPECT_EQ(devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM passages").at(0).at(0)),
              passagesBefore + 1);
    const auto made = harness.server().db().Query(
        "SELECT exam_key, examtext_key, examtext_local, make_user_key, exam_name FROM exams WHERE cl_key = ? "
        "ORDER BY exam_key",
        {std::int64_t{target}});
    // Only 11 and 13 are accepted; 12 is refused and 14 cannot be read.
    ASSERT_EQ(made.size(), 2u);
    const qint64 serverPassage = devserver::AsInt(made[0][1]);
    EXPECT_GT(serverPassage, 0);
    EXPECT_NE(serverPassage, 900001);
    for (const auto& row : made) {
        EXPECT_EQ(devserver::AsInt(row[1]), serverPassage);
        EXPECT_EQ(devserver::AsText(row[2]), "examtext");
        // make_user_key is the session user's key, 12.
        EXPECT_EQ(devserver::AsInt(row[3]), 12);
    }
    EXPECT_EQ(devserver::AsText(made[0][4]), "로컬 11");
    EXPECT_EQ(devserver::AsText(made[1][4]), "로컬 13");

    // Only what the server accepted left the local store.
    EXPECT_FALSE(QFileInfo::exists(ExamStore(11, u"local_exam"_s)));
    EXPECT_FALSE(QFileInfo::exists(ExamStore(13, u"local_exam"_s)));
    // The passage file stays because exam 15, not uploaded, still refers to it.
    EXPECT_TRUE(QFileInfo::exists(passage + u"/900001-zoom-text.png"_s)) << "15 still uses the local passage";
    EXPECT_TRUE(QFileInfo::exists(ExamStore(12, u"local_exam"_s) + u"/12-examcard-obj.png"_s));
    EXPECT_TRUE(QFileInfo::exists(ExamStore(14, u"local_exam"_s) + u"/14.dat"_s));
    ASSERT_EQ(prompter.messages.size(), 2) << prompter.messages.join('|').toStdString();
    // Messages come in cart order: 12's refusal, then 14's broken file with its path.
    EXPECT_EQ(prompter.messages[0], u"기본 문제는 하나만 정할 수 있습니다."_s);
    EXPECT_TRUE(prompter.messages[1].contains(u"14 문항"_s) &&
                prompter.messages[1].contains(u"ek-14/14.dat"_s))
        << prompter.messages[1].toStdString();

    // The cart is empty and the target folder is the current one, listed.
    EXPECT_EQ(CartCount(), "-");
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(target));
    // The target folder now lists the two new server keys, not the local 11 and 13.
    EXPECT_EQ(ShownKeys(), (std::vector<qint32>{static_cast<qint32>(devserver::AsInt(made[0][0])),
                                                static_cast<qint32>(devserver::AsInt(made[1][0]))}));
}

TEST_F(ExamEditing, TheAnswerTypeMenuChangesTheServersOptions) {
    const qint32 key = devserver::kDemoFirstExamKey + 2;
    // Options "D", "Y", "Y": objective is the base type and the other two are extra types.
    TFrameExam* card = ShowServerExam(key, "D", "Y", "Y");
    ASSERT_NE(card, nullptr);
    // Removing the base objective type makes subjective the base.
    EXPECT_EQ(ChooseFromTypeMenu(card, "imageObj", u"menuItemExamTypeDel"_s),
              QStringList{u"menuItemExamTypeDel"_s});
    driver->WaitBuilt();
    // Deleting the base objective type makes subjective the new base: "DYY" becomes "NDY".
    EXPECT_EQ(ServerOptions(key), "NDY");
    // The cards are rebuilt after the change, so the card is looked up again.
    card = CardOf(key);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(IconIndex(card, "imageSbj"), 3);
    // Descriptive becomes the base; subjective goes back to "Y".
    EXPECT_EQ(ChooseFromTypeMenu(card, "imageDes", u"menuItemBaseExamType"_s),
              (QStringList{u"menuItemExamTypeDel"_s, u"menuItemBaseExamType"_s}));
    driver->WaitBuilt();
    // Choosing descriptive as the base returns subjective to "Y": "NDY" becomes "NYD".
    EXPECT_EQ(ServerOptions(key), "NYD");
    card = CardOf(key);
    EXPECT_EQ(card->examInfo->des_option, "D");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Refusals keep the record and the card: the server's reason, or the
    // default text when it gives none.
    harness.server().db().Exec("DELETE FROM exams WHERE exam_key = ?", {std::int64_t{key}});
    ChooseFromTypeMenu(card, "imageSbj", u"menuItemExamTypeDel"_s);
    // A FAIL reply without fail_msg makes the screen show its default error text.
    TScriptedServer server(
        TScriptedServer::Always(TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{}})")));
    settings.serverUrl = server.url();
    ChooseFromTypeMenu(card, "imageSbj", u"menuItemBaseExamType"_s);
    EXPECT_EQ(prompter.messages,
              (QStringList{u"없는 문항입니다: %1"_s.arg(key), u"문항정보 수정중 error 발생"_s}));
    // Both refusals leave the card's record and icon as they were.
    EXPECT_EQ(card->examInfo->obj_option + card->examInfo->sbj_option + card->examInfo->des_option, "NYD");
    EXPECT_EQ(IconIndex(card, "imageSbj"), 4);
}

TEST_F(ExamEditing, LocalExamsOnlyOfferAddingTypesAndUploadNothing) {
    const QString folder = ExamStore(31, u"local_exam"_s);
    // Options "D", "N", "Y": only the subjective type is missing.
    ASSERT_TRUE(
        WriteTextFile(folder + u"/31.dat"_s,
                      u"{\"exam_key\":31,\"obj_option\":\"D\",\"sbj_option\":\"N\",\"des_option\":\"Y\"}"_s));
    SavePicture(folder + u"/31-examcard-obj.png"_s, Qt::red);
    driver->ClickNode(driver->tree()->localRootNode());
    TFrameExam* card = CardOf(31);
    ASSERT_NE(card, nullptr);
    struct Case {
        const char* icon;
        QStringList enabled;
    } cases[] = {{"imageObj", {}}, {"imageSbj", {u"menuItemExamTypeAdd"_s}}, {"imageDes", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(ChooseFromTypeMenu(card, c.icon, QString()), c.enabled);
    }
    // Adding a type in the editor: the card shows it; nothing is sent.
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(500, "Error", "")));
    settings.serverUrl = server.url();
    editor.editor = [&](const TExamInfo*) {
        WriteTextFile(folder + u"/31.dat"_s,
                      u"{\"exam_key\":31,\"obj_option\":\"D\",\"sbj_option\":\"Y\",\"des_option\":\"Y\"}"_s);
        SavePicture(folder + u"/31-examcard-sbj.png"_s, Qt::blue);
        return u"EXAM_SAVE"_s;
    };
    // Adding a type runs the editor callback, which saves the type and its picture locally.
    ChooseFromTypeMenu(card, "imageSbj", u"menuItemExamTypeAdd"_s);
    EXPECT_EQ(IconIndex(card, "imageSbj"), 4);
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);
    EXPECT_TRUE(server.requests().isEmpty());
    // "신규문제제작" opens the editor without an exam.
    driver->Click(u"btnCreateExam"_s);
    EXPECT_EQ(editor.calls.last(), u"ExecuteVediRuvar 0"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamEditing, TheDemosLocalStoreGoesToTheServer) {
    // The local exams and passages the demo writes for its user (key 12).
    ASSERT_TRUE(devserver::WriteDemoLocalStore(settings.dataFolder));
    const qint32 target = devserver::kDemoEmptyFolder;
    ASSERT_NE(Open(target), nullptr);
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(driver->ShownCards(), devserver::kDemoLocalExamCount);
    // Ctrl+A puts every local card into the cart, as the cart count confirms.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(CartCount(), QString::number(devserver::kDemoLocalExamCount));
    // Local exams put into the cart with Ctrl+A offer the creation too.
    const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(target));
    QAction* create = menu->findChild<QAction*>(u"menuItemCreateExam"_s);
    ASSERT_TRUE(create->isEnabled());
    create->trigger();
    driver->WaitBuilt();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // Creation leaves the target folder current, listing as many cards as local exams were sent.
    EXPECT_EQ(driver->ShownCards(), devserver::kDemoLocalExamCount);
    // No local exam description remains once every exam was accepted.
    EXPECT_TRUE(FindFilesNatural(layout.GetUserFolder() + u"/local_exam"_s, u"*.dat"_s).isEmpty());
    // The local passage of the one exam that had one went with it (what was
    // sent and its description; its web picture, never sent, stays); the
    // others stay whole.
    const QString sentPassage = PassageStore(devserver::kDemoFirstLocalPassageKey, u"local_examtext"_s);
    // Only the passage's web picture, which is never sent, stays in its folder.
    EXPECT_EQ(QDir(sentPassage).entryList(QDir::Files),
              QStringList{u"%1-web-text.png"_s.arg(devserver::kDemoFirstLocalPassageKey)});
    EXPECT_TRUE(
        QFileInfo::exists(PassageStore(devserver::kDemoFirstLocalPassageKey + 1, u"local_examtext"_s)));
    // The one exam with a local passage is linked to its new server passage.
    const auto linked = harness.server().db().Query(
        "SELECT COUNT(*) FROM exams JOIN passages USING (examtext_key) WHERE exams.cl_key = ?",
        {std::int64_t{target}});
    // Only one of the uploaded exams had a local passage, so only one is linked to a server
    // passage.
    EXPECT_EQ(devserver::AsInt(linked.at(0).at(0)), 1);
}

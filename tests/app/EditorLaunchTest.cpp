#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScopedEnv.h"
#include "Seed.h"
#include "app/FormNumiraManager.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The whole edit of a server exam as the exam screen starts it: the editor's
// update check, the exam's packages fetched from the server and unpacked, the
// installed exam editor run on its job, its files in the exam's folder, and
// its answer.
TEST(EditorLaunch, AServerExamIsFetchedEditedAndSavedIntoTheStore) {
    TDevServerHarness harness;
    TSettings settings = harness.settings();  // the build's installation folder, with the editor
    settings.toolWaitLimitSeconds = 60;
    TRecordingPrompter prompter;
    TUserInfo user;
    user.school_key = 1;
    user.user_key = devserver::kDemoUserKey;
    TAppContext context(settings, prompter, user);
    TFormNumiraManager window(context);

    const auto rows = harness.server().db().Query(
        "SELECT exam_key, examtext_key, exam_name, obj_option, sbj_option, des_option, stage_id "
        "FROM exams WHERE examtext_key > 0 AND demo_problem <> '' LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    TExamInfo exam;
    exam.exam_key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
    exam.examtext_key = static_cast<qint32>(devserver::AsInt(rows[0][1]));
    exam.exam_name = QString::fromStdString(devserver::AsText(rows[0][2]));
    exam.obj_option = QString::fromStdString(devserver::AsText(rows[0][3]));
    exam.sbj_option = QString::fromStdString(devserver::AsText(rows[0][4]));
    exam.des_option = QString::fromStdString(devserver::AsText(rows[0][5]));
    exam.stage_id = QString::fromStdString(devserver::AsText(rows[0][6]));
    exam.exam_local = u"exam"_s;
    exam.examtext_local = u"examtext"_s;

    // A channel of this test's own, so that nothing running beside it meets
    // the editor.
    const QString prefix = u"numira-edit-%1-"_s.arg(getpid());
    window.toolLaunches().launcher().setChannelNamePrefix(prefix);
    QTemporaryDir temp;
    TScopedEnv env;
    env.useChannel(prefix + QString::fromLatin1(kExamToolChannel.mappingName),
                   prefix + QString::fromLatin1(kExamToolChannel.eventName));
    env.set("NUMIRA_DATA_ROOT", settings.dataFolder.toUtf8());
    env.set("NUMIRA_CONFIG", temp.filePath(u"none.conf"_s).toUtf8());
    env.set("NUMIRA_EDITOR_SCRIPT", "save");
    env.set("NUMIRA_EDITOR_NAME", u"고친 문항"_s.toUtf8());

    EXPECT_EQ(window.ExecuteVediRuvar(&exam), u"EXAM_SAVE"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();

    // The passage arrived and was unpacked.
    const QString passage = context.layout.GetLocalContentFolder(exam.examtext_key, u"examtext"_s);
    EXPECT_TRUE(QFileInfo::exists(passage + u"/text.hwp"_s));
    EXPECT_FALSE(QFileInfo::exists(passage + u"/%1-text.zip"_s.arg(exam.examtext_key)));
    // The editor found the job in its file and wrote the exam's folder.
    const QJsonObject job = QJsonDocument::fromJson(
        ReadFirstLine(context.layout.GetDataRoot() + u"/exam.dat"_s).toUtf8()).object();
    EXPECT_EQ(job.value(u"exam_info"_s).toObject().value(u"exam_key"_s).toInt(), exam.exam_key);
    EXPECT_EQ(job.value(u"user_info"_s).toObject().value(u"web_svr"_s).toString(), settings.serverUrl);
    const QString folder = context.layout.GetLocalContentFolder(exam.exam_key, u"exam"_s);
    const QString key = QString::number(exam.exam_key);
    const QJsonObject description =
        QJsonDocument::fromJson(ReadFirstLine(folder + u'/' + key + u".dat"_s).toUtf8()).object();
    EXPECT_EQ(description.value(u"exam_name"_s).toString(), u"고친 문항"_s);
    EXPECT_EQ(description.value(u"examtext_key"_s).toInt(), exam.examtext_key);
    EXPECT_EQ(description.value(u"stage_id"_s).toString(), exam.stage_id);
    for (const QString& name : {key + u"-exam.zip"_s, key + u"-print.zip"_s}) {
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + name)) << name.toStdString();
    }
    const QString base = exam.obj_option == u"D"_s ? u"obj"_s : exam.sbj_option == u"D"_s ? u"sbj"_s : u"des"_s;
    EXPECT_TRUE(QFileInfo::exists(folder + u"/%1-examcard-%2.png"_s.arg(key, base)));
    EXPECT_TRUE(QFileInfo::exists(folder + u"/%1-web-%2-explain.png"_s.arg(key, base)));
}

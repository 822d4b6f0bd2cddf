/*
 * Plays a lecture chosen by its type string. Board lectures are downloaded, unpacked and handed to
 * the external viewer through HandOff; picture lectures go to a dialog supplied from outside;
 * video and unknown types do nothing. TLecturePlayer reaches outside only through its session and
 * the seam functions, so the update check, download, picture dialog and hand-off can each be
 * replaced. GetLectureInfoAfterPlay fetches the lecture record from the server and then dispatches
 * through ExecuteLecturePlay.
 */
#include "tools/LecturePlayback.h"

#include "net/Params.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"
#include "tools/ToolChannels.h"

#include <QFile>

#include <chrono>

using namespace Qt::StringLiterals;

TLectureKind LectureKindOf(const QString& lectureType) {
    // The "c-" and "e-" forms map to the same kind; any other string, an empty one included, is
    // Other.
    if (lectureType == "c-mp4"_L1 || lectureType == "e-mp4"_L1) {
        return TLectureKind::Video;
    }
    if (lectureType == "c-ryx"_L1 || lectureType == "e-ryx"_L1) {
        return TLectureKind::Board;
    }
    if (lectureType == "c-img"_L1 || lectureType == "e-img"_L1) {
        return TLectureKind::Picture;
    }
    return TLectureKind::Other;
}

QString LectureList(qint32 lectureKey) { return u"1|,|%1|,||,||,||,|"_s.arg(lectureKey); }

QString LecturePlayCommand(const TUserInfo& user, const TLectureInfo& lecture) {
    // For example, school 5, user 7 and a c-ryx lecture with key 42 give
    // "R&5&7&1&0&1&1|,|42|,||,||,||,|&END"; any other type puts 2 in the fourth field.
    return u"R&%1&%2&%3&%4&1&%5&END"_s.arg(user.school_key)
        .arg(user.user_key)
        .arg(lecture.lecture_type == "c-ryx"_L1 ? 1 : 2)
        .arg(0)
        .arg(LectureList(lecture.lecture_key));
}

QString LectureInfoParams(qint32 lectureKey, qint32 contentKey, const QString& contentType,
                          const QString& lectureLevel) {
    // Each call is given the parameters built so far, so the order of these lines is the order the
    // server receives.
    QString params = AddIntParam(u"pLectureKey"_s, lectureKey, QString());
    params = AddIntParam(u"pContentKey"_s, contentKey, params);
    params = AddStrParam(u"pContentType"_s, contentType, params);
    return AddStrParam(u"pLectureLevel"_s, lectureLevel, params);
}

QString LectureViewerPath(const TFolderLayout& layout) { return layout.GetInstallRoot() + u"/ryxv/ryxv"_s; }

QString LecturePlayFilePath(const TFolderLayout& layout) { return layout.GetDataRoot() + u"/lecture.dat"_s; }

TLecturePlayer::TLecturePlayer(TSession& session, TLecturePlaySeams seams)
    : m_session(session), m_seams(std::move(seams)) {}

bool TLecturePlayer::ExecuteLecturePlay(const TLectureInfo* lecture) {
    if (!lecture) {
        return true;
    }
    switch (LectureKindOf(lecture->lecture_type)) {
    case TLectureKind::Video:
        ExecuteMp4Lecture(*lecture);
        break;
    case TLectureKind::Board:
        ExecuteRyxvLecture(*lecture);
        break;
    case TLectureKind::Picture:
        ExecuteImageLecture(*lecture);
        break;
    case TLectureKind::Other:
        break;
    }
    return true;
}

int TLecturePlayer::GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                            const QString& contentType) {
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kLectureInfoPath)),
                              LectureInfoParams(lectureKey, contentKey, contentType, lectureLevel), u"form"_s,
                              result, true);
    // A refused or failed request is reported through the prompter, and 1 is still returned, the
    // same as on success.
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"강의 정보를 가져오지 못했습니다."_s);
        return 1;
    }
    const std::unique_ptr<TLectureInfo> lecture = ReadLectureInfo(result.value());
    // The reply's JSON is released before playback, which can wait on the viewer for the whole
    // limit.
    result.json.reset();
    ExecuteLecturePlay(lecture.get());
    return 1;
}

void TLecturePlayer::ExecuteRyxvLecture(const TLectureInfo& lecture) {
    // A missing update check counts as passed; one that returns false stops here.
    if (m_seams.checkViewerUpdate && !m_seams.checkViewerUpdate()) {
        return;
    }
    const QString fileName = GetLectureFileName(lecture.content_type, lecture.lecture_key);
    const QString folder = m_session.layout.GetViewerWorkFolder(fileName);
    if (!ForceFolder(folder)) {
        m_session.prompter.Fail(u"강의를 풀어 놓을 폴더를 만들 수 없습니다.\n%1"_s.arg(folder));
        return;
    }
    const std::unique_ptr<TLectureDownInfo> item =
        NewLectureDownInfo(lecture.lecture_key, lecture.content_type, folder);
    // Without a download seam the lecture is never fetched and nothing is shown.
    if (!m_seams.download || !m_seams.download(*item)) {
        return;
    }
    QString error;
    // The unpack limit is set in megabytes; the shift by 20 turns it into bytes, so 100 becomes
    // 104857600.
    if (!UnzipPackage(item->download_path, GetLecturePassword(m_session.settings), true, &error,
                      qint64(m_session.settings.maxUnpackedMegabytes) << 20)) {
        // The viewer would show nothing or an older copy: it is not started.
        m_session.prompter.Fail(u"강의 파일을 풀지 못했습니다.\n%1"_s.arg(error));
        return;
    }
    PlayRyxLecture(lecture);
}

int TLecturePlayer::ExecuteImageLecture(const TLectureInfo& lecture) {
    if (!m_seams.showPictureLecture) {
        return -1;
    }
    // A missing dialog gives -1, the same as a dialog result of 0.
    return m_seams.showPictureLecture(lecture) - 1;
}

void TLecturePlayer::PlayRyxLecture(const TLectureInfo& lecture) {
    THandOff job = THandOff::On(kLectureViewerChannel, LectureViewerPath(m_session.layout),
                                LecturePlayCommand(m_session.user, lecture));
    // The play command is also written to this file before the channel opens.
    job.payloadPath = LecturePlayFilePath(m_session.layout);
    // The wait limit comes from the settings, in seconds, replacing the default.
    job.limit = std::chrono::seconds(m_session.settings.toolWaitLimitSeconds);
    const THandOffResult result = m_seams.handOff(job);
    // Only the returned error text is checked, so a viewer that started and then timed out is not
    // reported here.
    if (!result.error.isEmpty()) {
        m_session.prompter.Fail(u"강의 뷰어를 시작할 수 없습니다.\n%1"_s.arg(result.error));
    }
}

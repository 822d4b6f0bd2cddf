#pragma once

#include "model/Records.h"
#include "model/UserInfo.h"
#include "net/Session.h"
#include "tools/HandOff.h"

#include <QString>

#include <functional>

// Playing a lecture: board lectures ("c-ryx", "e-ryx") are fetched, unpacked
// into the viewer's work folder and handed to the lecture viewer; picture
// lectures ("c-img", "e-img") open the picture dialog; videos ("c-mp4",
// "e-mp4") are not played here.

inline constexpr char kLectureApi[] = "/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/";
inline constexpr char kLectureInfoPath[] =
    "/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/getLectureInfo.json";
// An address of the lecture API below the server's base URL.
inline QString LectureApi(const char* name) { return QString::fromLatin1(kLectureApi) + QString::fromLatin1(name); }

enum class TLectureKind { Video, Board, Picture, Other };
TLectureKind LectureKindOf(const QString& lectureType);

// "1|,|<key>|,||,||,||,|": the viewer's list of one lecture.
QString LectureList(qint32 lectureKey);
// "R&<school>&<user>&<1 for c-ryx, else 2>&0&1&<list>&END".
QString LecturePlayCommand(const TUserInfo& user, const TLectureInfo& lecture);
// The form parameters of the lecture lookup, in the order the server reads
// them.
QString LectureInfoParams(qint32 lectureKey, qint32 contentKey, const QString& contentType,
                          const QString& lectureLevel);

// The viewer program under the installation root, and the file in the data
// root that keeps the last play command.
QString LectureViewerPath(const TFolderLayout& layout);
QString LecturePlayFilePath(const TFolderLayout& layout);

// What playback needs from the layers above and from outside: each has a
// working default where this layer can give one.
struct TLecturePlaySeams {
    // The viewer's update check; false stops the playback.
    std::function<bool()> checkViewerUpdate;
    // Fetches the lecture file to its download path with the download
    // dialog; false when it did not arrive (the dialog has said why).
    std::function<bool(const TLectureDownInfo&)> download;
    // Shows a picture lecture; the dialog's result.
    std::function<int(const TLectureInfo&)> showPictureLecture;
    // Hands the play command to the viewer and waits for it.
    std::function<THandOffResult(const THandOff&)> handOff = HandOff;
};

// The main window's playback operations, without a window of their own.
class TLecturePlayer {
public:
    TLecturePlayer(TSession& session, TLecturePlaySeams seams);

    // Always true; with no lecture nothing happens.
    bool ExecuteLecturePlay(const TLectureInfo* lecture);
    // Looks the lecture up on the server and plays it; always 1.
    int GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                const QString& contentType);
    // Videos are not played by the program.
    void ExecuteMp4Lecture(const TLectureInfo&) {}
    void ExecuteRyxvLecture(const TLectureInfo& lecture);
    // The picture dialog's result minus 1.
    int ExecuteImageLecture(const TLectureInfo& lecture);
    void PlayRyxLecture(const TLectureInfo& lecture);

private:
    TSession& m_session;
    TLecturePlaySeams m_seams;
};

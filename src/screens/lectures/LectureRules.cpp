/*
 * Turns lecture records into what the lecture screens show, without any widgets: the column table
 * of a list, icon positions and filter panel numbers for content type, kind and status, the
 * captions of a row's two buttons, the file name of a lecture's recording, and a search code made
 * ready for the server. The panel functions build on the index functions and add one, so that
 * panel 0 stays free for "all". ReadLectureMaker fills a maker record from a JSON object and reads
 * its six counts in the order the record's array keeps them.
 */
#include "screens/lectures/LectureRules.h"

#include "model/JsonRead.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Builds a new immutable table on each call. The Action column's last value reserves room for two
// action buttons: 2 × 58 + 4 = 120 pixels, plus two table gaps.
TColumns LectureColumns(TLectureFrameType type) {
    const bool make = type == TLectureFrameType::Make;
    // The production screen shows the request date where the others show
    // the maker.
    const QString maker = make ? u"요청일"_s : u"제작자"_s;
    return std::make_shared<const TColumnTable>(
        std::vector<TColumnSpec>{{u"선택"_s, 3},
                                 {u"순번"_s, 3},
                                 {u"강의타입"_s, 6},
                                 {u"강의종류"_s, 6},
                                 {u"강의코드"_s, 6},
                                 {u"강의시간"_s, 6, kDurationColumnSample},
                                 {u"강의상태"_s, 6},
                                 {u"강의제목"_s, 30},
                                 {u"관리자"_s, 7},
                                 {maker, 8, make ? kDateColumnSample : QString()},
                                 {u"제작일"_s, 7, kDateColumnSample},
                                 // Room for both buttons side by side.
                                 {u"Action"_s, 11, {}, 2 * kLectureActionWidth + 4 + 2 * TColumnTable::kGap}});
}

// Only exact matches count, so any other content type, including an empty one, gives -1.
int LectureContentTypeIndex(const QString& contentType) {
    if (contentType == "concept"_L1) {
        return 0;
    }
    return contentType == "exam"_L1 ? 1 : -1;
}

// The match is on the ending, so "c-ryx" and "e-ryx" both give 1. A type that ends in none of the
// three endings, or an empty one, gives -1.
int LectureKindIndex(const QString& lectureType) {
    if (lectureType.endsWith("mp4"_L1)) {
        return 0;
    }
    if (lectureType.endsWith("ryx"_L1)) {
        return 1;
    }
    return lectureType.endsWith("img"_L1) ? 2 : -1;
}

int LectureStatusIconIndex(const QString& status) {
    // indexOf gives -1 for a status that is not in the list, so an unknown status maps to -1 like
    // the other index functions. This order is the icon order, which differs from the panel order.
    static const QStringList order = {u"active"_s, u"request"_s, u"created"_s, u"-"_s, u"inactive"_s};
    return static_cast<int>(order.indexOf(status));
}

std::vector<int> LectureContentTypePanels(const TLectureInfo& lecture) {
    const int index = LectureContentTypeIndex(lecture.content_type);
    // Shifts the icon index by one so that panel 0 stays for "all": "exam" gives index 1 and
    // therefore panel 2. An unknown type gives no panel at all, not panel 0.
    return index < 0 ? std::vector<int>{} : std::vector<int>{index + 1};
}

std::vector<int> LectureKindPanels(const TLectureInfo& lecture) {
    const int index = LectureKindIndex(lecture.lecture_type);
    return index < 0 ? std::vector<int>{} : std::vector<int>{index + 1};
}

std::vector<int> LectureStatusPanels(const TLectureInfo& lecture) {
    // Panel order is active, created, request, "-", while icon order is active, request, created.
    // For example, "request" is at index 2 here and so becomes panel 3. A lecture with "inactive"
    // or any other status gets no panel and counts only under "all".
    static const QStringList panels = {u"active"_s, u"created"_s, u"request"_s, u"-"_s};
    const qsizetype index = panels.indexOf(lecture.status);
    return index < 0 ? std::vector<int>{} : std::vector<int>{static_cast<int>(index) + 1};
}

// Gives each status panel's icon position in panel order, which works out to {0, 2, 1, 3}. It must
// list the same statuses in the same order as LectureStatusPanels.
std::vector<int> LectureStatusPanelIcons() {
    return {LectureStatusIconIndex(u"active"_s), LectureStatusIconIndex(u"created"_s),
            LectureStatusIconIndex(u"request"_s), LectureStatusIconIndex(u"-"_s)};
}

// Converts to upper case first, so a lower-case "l" is also dropped. For example, " l 12\t3\r\n"
// becomes "L123" and then "123". Only the "\r\n" pair is removed, so a lone "\n" stays. Only one
// leading L goes, so "LL5" gives "L5".
QString NormalizeLectureCode(const QString& typed) {
    QString code = typed.toUpper();
    code.remove(u"\r\n"_s);
    code.remove(u' ');
    code.remove(u'\t');
    if (code.startsWith(u'L')) {
        code.remove(0, 1);
    }
    return code;
}

// Exact match only: unlike LectureKindIndex, a type that merely ends in "ryx" does not count here.
bool IsRecordedLecture(const QString& lectureType) {
    return lectureType == "c-ryx"_L1 || lectureType == "e-ryx"_L1;
}

QString RecordingFileName(const TLectureInfo& lecture) {
    QString prefix;
    if (lecture.content_type == "exam"_L1) {
        prefix = u"B"_s;
    } else if (lecture.content_type == "concept"_L1) {
        prefix = u"A"_s;
    } else {
        return {};
    }
    // The key is cast to unsigned 32 bits and zero-padded to nine digits. An exam lecture with key
    // 4521 gives "B000004521.ryx". A number longer than nine digits is not cut.
    return u"%1%2.ryx"_s.arg(prefix).arg(static_cast<quint32>(lecture.lecture_key), 9, 10, QLatin1Char('0'));
}

// On Manage, the first button always runs the lecture. The second depends on the status: delete
// for "active", cancel request for "request", inspection check for "created". Any other status
// leaves it empty and hidden. On Make, a local lecture offers run and upload; otherwise a single
// button runs a "created" lecture or starts production of any other. Select, and any value not
// handled in the switch, gets only the run button.
TLectureButtons LectureRowButtons(TLectureFrameType type, const TLectureInfo& lecture) {
    switch (type) {
    case TLectureFrameType::Manage: {
        QString second;
        if (lecture.status == "active"_L1) {
            second = u"강의삭제"_s;
        } else if (lecture.status == "request"_L1) {
            second = u"요청취소"_s;
        } else if (lecture.status == "created"_L1) {
            second = u"검수확인"_s;
        }
        return {u"강의실행"_s, second};
    }
    case TLectureFrameType::Make:
        if (lecture.local_lecture) {
            return {u"강의실행"_s, u"업로드"_s};
        }
        return {lecture.status == "created"_L1 ? u"강의실행"_s : u"강의제작"_s, QString()};
    case TLectureFrameType::Select:
        break;
    }
    return {u"강의실행"_s, QString()};
}

// These are the two captions that Manage gives to the "request" and "created" statuses.
bool IsInspectionCaption(const QString& caption) { return caption == u"요청취소"_s || caption == u"검수확인"_s; }

// Reads the counts by key in a fixed order: concept then exam, each as active, created, request,
// matching the order of TLectureMaker::counts. The loop runs to the array's size, so the key list
// must keep six entries. A new record is returned, owned by the caller.
std::unique_ptr<TLectureMaker> ReadLectureMaker(const TJsonRef& object) {
    auto maker = std::make_unique<TLectureMaker>();
    maker->user_key = JsonInt(object, "user_key");
    maker->user_name = JsonText(object, "user_name");
    maker->user_id = JsonText(object, "user_id");
    const char* const counts[] = {"concept_active", "concept_created", "concept_request",
                                  "exam_active",    "exam_created",    "exam_request"};
    for (size_t i = 0; i < maker->counts.size(); ++i) {
        maker->counts[i] = JsonInt(object, counts[i]);
    }
    return maker;
}

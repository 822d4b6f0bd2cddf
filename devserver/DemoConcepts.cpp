/*
 * Fills the demo database with concepts, their lectures and the unit links of the matching screen,
 * inside one transaction that a seed mark lets run only once. ConceptSeeder::Run works in a fixed
 * order: the lecture-demo concepts at fixed keys, then the concept folders, then generated
 * concepts keyed from m_next, then unit folders, then unit links. Each later step reads what an
 * earlier one wrote. AddFolderConcepts checks its folder with FolderExists, Link reads the keys
 * kept in m_folderConcepts, and IsDemoUnit looks for the unit folders. m_next is read only after
 * the lecture concepts are in, so generated keys follow theirs.
 */
#include "DemoConcepts.h"

#include "DemoLinkExams.h"
#include "Lectures.h"
#include "Seed.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace devserver {

namespace {

// The concepts the demo lectures are about, where DemoLectureWork.cpp says
// they lie: three in the mixed folder, three in the folder of many lectures,
// then one in each topic folder.
struct LectureConcept {
    // A folder key of the exam family; the concept is skipped when no exam-family category has
    // this key.
    int folder;
    // The index of an entry in the table gives its key, kDemoFirstConceptKey + i, so moving an
    // entry moves its key.
    const char* name;
};
// clang-format off
const LectureConcept kLectureConcepts[] = {
    {kDemoLectureMixFolder, "최대공약수의 뜻"},
    {kDemoLectureMixFolder, "최소공배수의 뜻"},
    {kDemoLectureMixFolder, "최대공약수와 최소공배수의 관계"},
    {kDemoManyLecturesFolder, "정수의 덧셈과 뺄셈"},
    {kDemoManyLecturesFolder, "정수의 곱셈과 나눗셈"},
    {kDemoManyLecturesFolder, "유리수의 혼합 계산"},
    {125, "정수와 유리수의 뜻"},
    {129, "일차방정식의 풀이"},
    {143, "순환소수를 분수로 나타내기"},
    {148, "연립일차방정식의 풀이"},
    {167, "인수분해 공식"},
    {185, "나머지정리"},
};
// clang-format on
static_assert(std::size(kLectureConcepts) == kDemoConceptCount);

// clang-format off
const DemoFolder kConceptFolders[] = {
    {kDemoConceptFolder, 0, "개념"},
    {1002, kDemoConceptFolder, "초등 개념"},
    {1003, 1002, "5학년"},
    {1004, 1002, "6학년"},
    {1005, kDemoConceptFolder, "중학 개념"},
    {1006, 1005, "중1"},
    {kDemoConceptTwoPageFolder, 1006, "1. 소인수분해"},
    {1008, 1006, "2. 정수와 유리수"},
    {kDemoConceptEmptyFolder, 1006, "3. 일차방정식"},
    {1010, 1005, "중2"},
    {1011, 1010, "1. 유리수와 순환소수"},
    {1012, kDemoConceptFolder, "고등 개념"},
    {1013, 1012, "공통수학1 다항식"},
    {kDemoConceptBenchFolder, kDemoConceptFolder, "개념 모음"},
};

// Units of the unit tree for the matching screen.
const DemoFolder kUnitFolders[] = {
    // 2015
    {kDemoUnitManyConceptsMunit, 0, "Ⅱ. 정수와 유리수", "", "m1", "2015", "s1"},
    {kDemoUnitManyConceptsSunit, kDemoUnitManyConceptsMunit, "1. 정수와 유리수", "", "m1", "2015", "s1"},
    {kDemoUnitFewConceptsPunit, kDemoUnitFewConceptsSunit, "유형 01 정수와 유리수의 뜻", "", "m1", "2015", "s1"},
    {kDemoUnitManyConceptsPunit, kDemoUnitManyConceptsSunit, "유형 02 수직선과 절댓값", "", "m1", "2015", "s1"},
    {1105, 0, "Ⅰ. 유리수와 순환소수", "", "m2", "2015", "s1"},
    {1106, 1105, "1. 유리수와 순환소수", "", "m2", "2015", "s1"},
    {1107, 1106, "유형 01 순환소수를 분수로", "", "m2", "2015", "s1"},
    {1108, 0, "1. 자연수의 혼합 계산", "", "e5", "2015", "s1"},
    {1109, 1108, "1. 혼합 계산의 순서", "", "e5", "2015", "s1"},
    {1110, 1109, "유형 01 괄호가 있는 식", "", "e5", "2015", "s1"},
    {1111, 0, "Ⅱ. 방정식과 부등식", "", "h1", "2015", "all"},
    {1112, 1111, "1. 복소수", "", "h1", "2015", "all"},
    {1113, 1112, "유형 01 복소수의 뜻", "", "h1", "2015", "all"},
    // 2010
    {1121, 0, "Ⅰ. 집합과 자연수", "", "m1", "2010", "s1"},
    {1122, 1121, "1. 집합", "", "m1", "2010", "s1"},
    {1123, 1122, "유형 01 집합의 뜻과 표현", "", "m1", "2010", "s1"},
    {1124, 1121, "2. 소인수분해", "", "m1", "2010", "s1"},
    {1125, 1124, "유형 01 소인수분해하기", "", "m1", "2010", "s1"},
    {1126, 0, "Ⅱ. 정수와 유리수", "", "m1", "2010", "s2"},
    {1127, 1126, "1. 정수와 유리수의 계산", "", "m1", "2010", "s2"},
    {1128, 1127, "유형 01 정수의 덧셈과 뺄셈", "", "m1", "2010", "s2"},
    {1129, 0, "Ⅰ. 유리수와 근삿값", "", "m2", "2010", "s1"},
    {1130, 1129, "1. 유리수와 순환소수", "", "m2", "2010", "s1"},
    {1131, 1130, "유형 01 순환소수", "", "m2", "2010", "s1"},
    {1132, 0, "Ⅰ. 제곱근과 실수", "", "m3", "2010", "s1"},
    {1133, 1132, "1. 제곱근의 뜻과 성질", "", "m3", "2010", "s1"},
    {1134, 1133, "유형 01 제곱근 구하기", "", "m3", "2010", "s1"},
    {1135, 0, "1. 약수와 배수", "", "e5", "2010", "s1"},
    {1136, 1135, "1. 약수와 배수", "", "e5", "2010", "s1"},
    {1137, 1136, "유형 01 약수 구하기", "", "e5", "2010", "s1"},
    {1138, 0, "Ⅰ. 다항식", "", "h1", "2010", "all"},
    {1139, 1138, "1. 다항식의 연산", "", "h1", "2010", "all"},
    {1140, 1139, "유형 01 다항식의 덧셈과 뺄셈", "", "h1", "2010", "all"},
};
// clang-format on

// The concepts of a folder: count of them, named after the topics in turn
// and, once every topic had its turn, the next form ("소인수분해 개념",
// "거듭제곱 개념", ..., "소인수분해 성질", ...).
struct FolderConcepts {
    // Must name a folder that exists in the exam family when this runs, or the whole entry is
    // skipped.
    int folder;
    // May exceed the number of topics; names then cycle through the topics again with the next
    // form.
    int count;
    std::vector<const char*> topics;
};
// Picked by i / topics, wrapped after eight. With five topics and 15 concepts, as for folder 1008,
// i = 0..4 take 개념, 5..9 take 성질 and 10..14 take 예제.
const char* const kForms[] = {"개념", "성질", "예제", "정리", "활용", "확인 문제", "핵심 요약", "심화"};

// clang-format off
const FolderConcepts kFolderConcepts[] = {
    {1003, 12, {"자연수의 혼합 계산", "약수와 배수", "규칙과 대응", "약분과 통분", "분수의 덧셈과 뺄셈",
                "다각형의 넓이"}},
    {1004, 8, {"분수의 나눗셈", "소수의 나눗셈", "각기둥과 각뿔", "비와 비율"}},
    {kDemoConceptTwoPageFolder, kDemoConceptTwoPageCount,
     {"거듭제곱", "소수와 합성수", "소인수분해", "약수의 개수", "최대공약수", "최소공배수", "서로소"}},
    {1008, 15, {"양수와 음수", "정수와 유리수", "수직선", "절댓값", "수의 대소 관계"}},
    {1011, 9, {"유한소수", "순환소수", "순환소수를 분수로"}},
    {1013, 10, {"다항식의 덧셈과 뺄셈", "다항식의 곱셈", "곱셈 공식", "다항식의 나눗셈", "항등식"}},
    {kDemoConceptBenchFolder, kDemoConceptBenchCount,
     {"소인수분해", "최대공약수", "최소공배수", "정수의 덧셈", "정수의 뺄셈", "유리수의 곱셈", "유리수의 나눗셈",
      "문자의 사용", "일차식의 계산", "일차방정식", "좌표평면", "정비례", "반비례", "기본 도형", "작도",
      "삼각형의 합동", "다각형", "원과 부채꼴", "다면체", "회전체", "대푯값", "도수분포표", "순환소수",
      "단항식의 계산", "연립방정식"}},
};
// clang-format on

// Concepts of a folder linked to a unit: count of them from the first'th on,
// in their folder's order.
struct UnitLinks {
    // munit, sunit and punit must together match a pat-family category exactly, or IsDemoUnit
    // rejects the entry and nothing is linked.
    int munit;
    int sunit;
    int punit;
    int folder;
    // An index into the folder's concepts of this run; positions past the end of that list are
    // skipped, so a first beyond its end links nothing.
    int first;
    int count;
};
// clang-format off
const UnitLinks kUnitLinks[] = {
    {kDemoUnitManyConceptsMunit, kDemoUnitManyConceptsSunit, kDemoUnitManyConceptsPunit,
     kDemoConceptBenchFolder, 0, kDemoUnitManyConceptsCount},
    {kDemoUnitFewConceptsMunit, kDemoUnitFewConceptsSunit, kDemoUnitFewConceptsPunit,
     kDemoConceptTwoPageFolder, 0, kDemoUnitFewConceptsCount},
    {kDemoUnitManyConceptsMunit, kDemoUnitManyConceptsSunit, 0, 1008, 0, 2},
    {1105, 1106, 1107, 1011, 0, 3},
    {1108, 1109, 1110, 1003, 0, 3},
    {1111, 1112, 1113, 1013, 0, 2},
    {1121, 1122, 1123, kDemoConceptTwoPageFolder, 4, 3},
    {1121, 1124, 1125, kDemoConceptTwoPageFolder, 0, 3},
    {1126, 1127, 1128, 1008, 0, 4},
    {1129, 1130, 1131, 1011, 3, 2},
    {1132, 1133, 1134, kDemoConceptBenchFolder, 100, 3},
    {1135, 1136, 1137, 1003, 3, 3},
    {1138, 1139, 1140, 1013, 2, 3},
};
// clang-format on

// The three lecture levels of a concept: code, level number, caption.
struct Level {
    const char* code;
    int number;
    const char* caption;
};
// The array index is the bit of i mod 8 that AddFolderConcepts tests: 0 is lecdef, 1 is lecdet and
// 2 is lecsum. number becomes the block_order of the lecture and of its match row.
constexpr Level kLevels[] = {
    {"lecdef", 11, "기본 강의"}, {"lecdet", 12, "상세 강의"}, {"lecsum", 10, "요약 강의"}};
// Chosen by seed mod 3; c-img lectures get zero play seconds.
const char* const kLectureKinds[] = {"c-ryx", "c-img", "c-mp4"};
// Chosen by seed mod 3 and stored as manager_name.
const char* const kManagers[] = {"이지훈", "박서연", "최민수"};

// Gives the yyyy-MM-dd hh:mm:ss text form that every datetime column written here takes.
std::string Stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

class ConceptSeeder {
public:
    // m_now is read once, so every date of one run is measured from the same instant.
    explicit ConceptSeeder(Database& db) : m_db(db), m_now(Clock::Now()) {}

    void Run() {
        AddLectureConcepts();
        for (const DemoFolder& f : kConceptFolders) {
            AddDemoFolder(m_db, "exam", f);
        }
        // One past the highest concept key, but never below 7101. The generated keys therefore
        // come after the lecture concepts added just above and after any concept already stored.
        m_next = std::max<qint64>(
            7101, AsInt(m_db.Query("SELECT COALESCE(MAX(concept_key), 0) + 1 FROM concepts").at(0).at(0)));
        for (const FolderConcepts& f : kFolderConcepts) {
            AddFolderConcepts(f);
        }
        for (const DemoFolder& f : kUnitFolders) {
            AddDemoFolder(m_db, "pat", f);
        }
        for (const UnitLinks& links : kUnitLinks) {
            Link(links);
        }
    }

private:
    // Looks only at the exam family; a key used by a category of another family does not count.
    bool FolderExists(int key) {
        return !m_db.Query("SELECT 1 FROM categories WHERE cl_key = ? AND family = 'exam'",
                           {std::int64_t{key}})
                    .empty();
    }

    // Every concept written here is flagged demo = 1.
    void Insert(qint64 key, int folder, const QString& name, int maker, const QDateTime& created, int order,
                int pages) {
        m_db.Exec("INSERT INTO concepts (concept_key, cl_key, concept_name, make_user_key, create_datetime, "
                  "block_order, image_cnt, demo) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                  {std::int64_t{key}, std::int64_t{folder}, name.toStdString(), std::int64_t{maker},
                   Stamp(created), std::int64_t{order}, std::int64_t{pages}});
    }

    // The concepts the lecture demo names, each in its folder when that is
    // still there and its key still free.
    void AddLectureConcepts() {
        for (int i = 0; i < kDemoConceptCount; ++i) {
            const qint64 key = kDemoFirstConceptKey + i;
            const LectureConcept& c = kLectureConcepts[i];
            // Skipped when its folder is gone or when its fixed key is already used by some
            // concept.
            if (!FolderExists(c.folder) ||
                !m_db.Query("SELECT 1 FROM concepts WHERE concept_key = ?", {std::int64_t{key}}).empty()) {
                continue;
            }
            // Appended after the concepts already in the folder: with two there, block_order is 3.
            const int order = static_cast<int>(AsInt(
                m_db.Query("SELECT COUNT(*) + 1 FROM concepts WHERE cl_key = ?", {std::int64_t{c.folder}})
                    .at(0)
                    .at(0)));
            // Concept i is dated 90 + 17 i days back (i = 0 gives 90 days, i = 11 gives 277 days).
            // It has 1 page when i is even and 2 pages when i is odd.
            Insert(key, c.folder, QString::fromUtf8(c.name), kDemoMakerKeys[i % std::size(kDemoMakerKeys)],
                   m_now.addDays(-(90 + 17 * i)), order, 1 + i % 2);
        }
    }

    // Concept i of a folder: its pages (mostly one, now and then two or
    // three), its lectures (the combination i mod 8: bit 0 basic, bit 1
    // detailed, bit 2 summary), a maker and a date, every ninth of the last
    // three weeks.
    void AddFolderConcepts(const FolderConcepts& f) {
        // The whole entry is skipped when no exam-family folder has this key; none of its keys are
        // taken then.
        if (!FolderExists(f.folder)) {
            return;
        }
        const int topics = static_cast<int>(f.topics.size());
        for (int i = 0; i < f.count; ++i) {
            // Keys run on across folders, in table order.
            const qint64 key = m_next++;
            // With the four topics of folder 1004, i = 5 takes the second topic with the second
            // form: 소수의 나눗셈 성질.
            const QString name = QStringLiteral("%1 %2").arg(
                QString::fromUtf8(f.topics[static_cast<size_t>(i % topics)]),
                QString::fromUtf8(kForms[static_cast<size_t>(i / topics) % std::size(kForms)]));
            // i % 13 == 7 is tested first. i = 3 and i = 8 get 2 pages, i = 7 and i = 20 get 3
            // pages, and the others get 1.
            const int pages = i % 13 == 7 ? 3 : i % 5 == 3 ? 2 : 1;
            // Every third concept, from i = 0, is made by the demo user; the others take a maker
            // key cycled by i.
            const int maker = i % 3 == 0 ? kDemoUserKey : kDemoMakerKeys[i % std::size(kDemoMakerKeys)];
            // i = 9 is dated 9 days and 2 hours back. i = 1 falls in the other branch: 40 + 37 =
            // 77 days back, plus 600 × 1 seconds, which is 10 minutes.
            const QDateTime created = i % 9 == 0
                                          ? m_now.addDays(-(i % 20)).addSecs(-3600 * (i % 7))
                                          : m_now.addDays(-(40 + (i * 37) % 560)).addSecs(-600 * (i % 11));
            Insert(key, f.folder, name, maker, created, i + 1, pages);
            // Kept in creation order for Link, which applies first and count to this list.
            m_folderConcepts[f.folder].push_back(key);
            for (int level = 0; level < 3; ++level) {
                // i = 0 gets no lecture, i = 5 (binary 101) gets the basic and summary lectures,
                // and i = 7 gets all three. The seed i + level spreads kinds and managers across
                // the levels.
                if ((i % 8) & (1 << level)) {
                    AddLecture(key, name, f.folder, kLevels[level], i + level, created);
                }
            }
        }
    }

    void AddLecture(qint64 concept_, const QString& conceptName, int folder, const Level& level, int seed,
                    const QDateTime& created) {
        // Seed 0 gives c-ryx with 120 seconds; seed 2 gives c-mp4 with 120 + 74 = 194 seconds.
        const char* kind = kLectureKinds[seed % std::size(kLectureKinds)];
        const bool picture = std::string(kind) == "c-img";
        const QDateTime requested = created.addDays(2 + seed % 5);
        // The request falls 2 to 6 days after creation. The update falls 3 to 11 days after the
        // request but is clamped to m_now, so no update date lies after the run.
        const QDateTime updated = std::min(requested.addDays(3 + seed % 9), m_now);
        // status is created when seed mod 7 is 3 (seeds 3, 10, ...) and active otherwise. The
        // fixed 'concept' content_type ties content_key to a concept.
        m_db.Exec(
            "INSERT INTO lectures (lecture_type, lecture_name, play_seconds, status, lecture_level, "
            "content_key, content_type, manager_name, make_user_key, client_user_key, request_datetime, "
            "update_datetime, order_no, block_order, cl_key) VALUES (?, ?, ?, ?, ?, ?, 'concept', ?, ?, ?, "
            "?, "
            "?, 1, ?, ?)",
            {std::string(kind),
             QStringLiteral("%1 %2").arg(conceptName, QString::fromUtf8(level.caption)).toStdString(),
             std::int64_t{picture ? 0 : 120 + (seed * 37) % 600},
             std::string(seed % 7 == 3 ? "created" : "active"), std::string(level.code),
             std::int64_t{concept_}, std::string(kManagers[seed % std::size(kManagers)]),
             std::int64_t{kDemoMakerKeys[seed % std::size(kDemoMakerKeys)]},
             std::int64_t{kDemoReportStaffKeys[seed % std::size(kDemoReportStaffKeys)]}, Stamp(requested),
             Stamp(updated), std::int64_t{level.number}, std::int64_t{folder}});
        // The code is derived from the row's own generated key, so it can only be set once the
        // insert has produced that key.
        const std::int64_t key = m_db.LastInsertId();
        m_db.Exec("UPDATE lectures SET lecture_code = ? WHERE lecture_key = ?",
                  {LectureCode(key).toStdString(), key});
        // Also records the lecture under its concept and level, with the same block_order as the
        // lecture.
        m_db.Exec("INSERT INTO lecture_matches (content_key, content_type, lecture_level, lecture_key, "
                  "block_order) "
                  "VALUES (?, 'concept', ?, ?, ?)",
                  {std::int64_t{concept_}, std::string(level.code), key, std::int64_t{level.number}});
    }

    void Link(const UnitLinks& links) {
        // operator[] gives an empty list for a folder that got no concepts in this run, so such an
        // entry links nothing.
        const std::vector<qint64>& concepts = m_folderConcepts[links.folder];
        if (!IsDemoUnit(links)) {
            return;
        }
        // Stops after count links or at the end of the list. An entry with first = 4 and count = 3
        // uses positions 4, 5 and 6.
        for (int i = 0; i < links.count && links.first + i < static_cast<int>(concepts.size()); ++i) {
            // block_order restarts at 0 for each entry; a row the table rejects under a constraint
            // is skipped rather than thrown.
            m_db.Exec("INSERT OR IGNORE INTO unit_concepts (munit_key, sunit_key, punit_key, concept_key, "
                      "block_order) VALUES (?, ?, ?, ?, ?)",
                      {std::int64_t{links.munit}, std::int64_t{links.sunit}, std::int64_t{links.punit},
                       std::int64_t{concepts[static_cast<size_t>(links.first + i)]}, std::int64_t{i}});
        }
    }

    // True only when a pat-family category carries exactly this munit, sunit and punit triple.
    bool IsDemoUnit(const UnitLinks& links) {
        return !m_db.Query("SELECT 1 FROM categories WHERE family = 'pat' AND munit_key = ? AND sunit_key = "
                           "? AND "
                           "punit_key = ?",
                           {std::int64_t{links.munit}, std::int64_t{links.sunit}, std::int64_t{links.punit}})
                    .empty();
    }

    Database& m_db;
    QDateTime m_now;
    qint64 m_next = 0;
    // Per folder, only the keys AddFolderConcepts created in this run; the concepts from
    // AddLectureConcepts are not in it.
    std::map<int, std::vector<qint64>> m_folderConcepts;
};

} // namespace

void SeedDemoConcepts(Database& db) {
    // Transaction holds the database lock throughout. The check, the seeding and the mark commit
    // or roll back together, so a throw leaves no partial seed and no mark.
    db.Transaction([&] {
        // Once the mark exists the seed never runs again, whatever became of its rows.
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-concepts'").empty()) {
            return;
        }
        ConceptSeeder(db).Run();
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-concepts')");
    });
}

} // namespace devserver

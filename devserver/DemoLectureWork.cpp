/*
 * Seeds the demo database with lecture rows for the lecture screens: a production list built by
 * DemoProductionLectures, a mixed folder of every kind and status, a top-up of the folder of many
 * lectures, and a separate collection folder. WorkSeeder holds the database, one clock reading and
 * the set of exam keys its inserts touched. Each Insert writes a lecture, gives it a code from its
 * key, adds its lecture_matches row and records its exam, and SyncExamLectureSlots then runs once
 * per recorded exam. SeedDemoLectureWork runs the seeder and the collection in two transactions,
 * each guarded by its own seed_marks row so it happens once. DemoProductionLectures and
 * DemoRequestTime depend only on constants and the given date.
 */
#include "DemoLectureWork.h"

#include "Lectures.h"
#include "Seed.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The folders the production list's exams and concepts lie in, with the
// topic its lecture names start with.
struct TopicFolder {
    int folder;
    const char* topic;
};
// Indexed by DemoProductionLecture::topic, which is i % kTopicCount, so consecutive production
// lectures rotate through these six folders.
constexpr TopicFolder kTopics[] = {
    {125, "정수와 유리수"},  {129, "일차방정식"}, {143, "유리수와 순환소수"},
    {148, "연립일차방정식"}, {167, "인수분해"},   {185, "나머지정리"},
};
constexpr int kTopicCount = static_cast<int>(std::size(kTopics));

// The demo concepts lie in folders of the exam tree: the first three in the
// mixed folder, the next three in the folder of many lectures, the other six
// one in each topic's folder.
constexpr int kFirstTopicConcept = kDemoFirstConceptKey + 6;

// Production and bench lectures pick from these lists by index: exams alternate between two
// levels, concepts cycle through three.
constexpr const char* kExamLevels[] = {"lecdet", "lechint"};
constexpr const char* kConceptLevels[] = {"lecdef", "lecdet", "lecsum"};

// Sort position of a level in lectures and lecture_matches alike: lecdef 11, lecdet 12, and any
// other level (lecsum, lechint) 10.
int BlockOrderOf(const QString& level) {
    return level == QLatin1String("lecdef") ? 11 : level == QLatin1String("lecdet") ? 12 : 10;
}

// Any level that is neither lecdef nor lecdet, lechint included, is captioned as a summary
// lecture.
QString LevelCaption(const QString& level) {
    return level == QLatin1String("lecdef")   ? QStringLiteral("기본 강의")
           : level == QLatin1String("lecdet") ? QStringLiteral("상세 강의")
                                              : QStringLiteral("요약 강의");
}

// The level follows the offset from the first production key, e.g. offset 4 gives lecdet for an
// exam (4 % 2 = 0) and lecdet for a concept (4 % 3 = 1). Keys below the first production key would
// give a negative index.
QString ProductionLevel(const DemoProductionLecture& l) {
    const int i = l.key - kDemoFirstProductionLectureKey;
    return QString::fromLatin1(l.contentType == QLatin1String("exam") ? kExamLevels[i % 2]
                                                                      : kConceptLevels[i % 3]);
}

// Format of every request and update time this file writes.
std::string Stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

// The lecture row to add; key 0 takes the next free key.
struct NewLecture {
    // Bound as SQL NULL when 0, so the database chooses the key.
    qint64 key = 0;
    QString type;
    QString name;
    int seconds = 0;
    QString status;
    QString level;
    qint64 contentKey = 0;
    QString contentType;
    QString managerName;
    qint64 maker = 0;
    qint64 client = 0;
    QString requested; // empty: never requested
    QString updated;
    qint64 folder = 0;
};

// Builds lecture rows from one clock reading; Run and AddCollection each end by resyncing the exam
// slots of every exam their inserts touched.
class WorkSeeder {
public:
    // The clock is read once, so every date in one run is relative to the same instant.
    explicit WorkSeeder(Database& db) : m_db(db), m_now(Clock::Now()) {}

    // The slot sync comes last because m_exams only fills as Insert runs inside the three adders.
    void Run() {
        AddProductionList();
        AddMixedFolder();
        FillManyLecturesFolder();
        for (const qint64 exam : m_exams) {
            SyncExamLectureSlots(m_db, exam);
        }
    }

private:
    // Sorted by key, so index-based picks below give the same exam on every run over the same
    // data.
    std::vector<qint64> ExamsOf(int folder) {
        std::vector<qint64> keys;
        for (const Row& row : m_db.Query("SELECT exam_key FROM exams WHERE cl_key = ? ORDER BY exam_key",
                                         {std::int64_t{folder}})) {
            keys.push_back(AsInt(row[0]));
        }
        return keys;
    }

    // The staff member who asks for lectures: the managers of the list.
    std::pair<qint64, QString> Manager(int i) {
        // Cycles through the report staff by i; the name is empty when that user row is absent.
        const int key = kDemoReportStaffKeys[i % std::size(kDemoReportStaffKeys)];
        const auto rows = m_db.Query("SELECT user_name FROM users WHERE user_key = ?", {std::int64_t{key}});
        return {key, rows.empty() ? QString() : QString::fromStdString(AsText(rows[0][0]))};
    }

    // order_no is counted in SQL from the existing matches for the same content, type and level,
    // plus one: the first lecture for exam 5 at lecdet gets 1, the next 2. That works because the
    // match row is only inserted afterwards.
    qint64 Insert(const NewLecture& l) {
        m_db.Exec(
            "INSERT INTO lectures (lecture_key, lecture_type, lecture_name, play_seconds, status, "
            "lecture_level, content_key, content_type, manager_name, make_user_key, client_user_key, "
            "request_datetime, update_datetime, order_no, block_order, cl_key) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, (SELECT COUNT(*) + 1 FROM lecture_matches WHERE content_type = ? AND "
            "content_key = ? AND lecture_level = ?), ?, ?)",
            {l.key > 0 ? Value{std::int64_t{l.key}} : Value{nullptr}, l.type.toStdString(),
             l.name.toStdString(), std::int64_t{l.seconds}, l.status.toStdString(), l.level.toStdString(),
             std::int64_t{l.contentKey}, l.contentType.toStdString(), l.managerName.toStdString(),
             std::int64_t{l.maker}, std::int64_t{l.client}, l.requested.toStdString(),
             l.updated.toStdString(), l.contentType.toStdString(), std::int64_t{l.contentKey},
             l.level.toStdString(), std::int64_t{BlockOrderOf(l.level)}, std::int64_t{l.folder}});
        // The key just assigned, whether it came from l.key or from the database.
        const qint64 key = m_db.LastInsertId();
        // The code can only be derived once the key is known, hence a second statement.
        m_db.Exec("UPDATE lectures SET lecture_code = ? WHERE lecture_key = ?",
                  {LectureCode(key).toStdString(), std::int64_t{key}});
        // OR IGNORE leaves an existing match for the same row in place instead of failing the
        // transaction.
        m_db.Exec(
            "INSERT OR IGNORE INTO lecture_matches (content_key, content_type, lecture_level, lecture_key, "
            "block_order) VALUES (?, ?, ?, ?, ?)",
            {std::int64_t{l.contentKey}, l.contentType.toStdString(), l.level.toStdString(),
             std::int64_t{key}, std::int64_t{BlockOrderOf(l.level)}});
        // Concept lectures do not touch exam slots, so only exam keys are remembered.
        if (l.contentType == QLatin1String("exam")) {
            m_exams.insert(l.contentKey);
        }
        return key;
    }

    // Lectures whose topic folder holds no exams are skipped, so the list written can be shorter
    // than DemoProductionLectures.
    void AddProductionList() {
        const QDate today = m_now.date();
        for (const DemoProductionLecture& p : DemoProductionLectures()) {
            const int i = p.key - kDemoFirstProductionLectureKey;
            const TopicFolder& topic = kTopics[p.topic];
            NewLecture l;
            l.key = p.key;
            l.type = p.lectureType;
            l.name = p.name;
            l.status = p.status;
            l.level = ProductionLevel(p);
            l.contentType = p.contentType;
            if (p.contentType == QLatin1String("exam")) {
                const std::vector<qint64> exams = ExamsOf(topic.folder);
                if (exams.empty()) {
                    continue;
                }
                // Each round of six lectures takes the next exam of the folder: i = 13 is topic 1,
                // round 13 / 6 = 2, so exams[2 % n].
                l.contentKey = exams[static_cast<size_t>(i / kTopicCount) % exams.size()];
            } else {
                // Concepts map one per topic, counting on from the sixth demo concept.
                l.contentKey = kFirstTopicConcept + p.topic;
            }
            const bool made = p.status == QLatin1String("created") || p.status == QLatin1String("active");
            const bool still = p.lectureType.endsWith(QLatin1String("img"));
            // Finished non-picture lectures run from 120 to 899 seconds; i = 3 gives 120 + 159 =
            // 279.
            l.seconds = made && !still ? 120 + (i * 53) % 780 : 0;
            std::tie(l.client, l.managerName) = Manager(i);
            l.maker = kDemoUserKey;
            const QDateTime requested = DemoRequestTime(p, today);
            l.requested = QString::fromStdString(Stamp(requested));
            l.updated = QString::fromStdString(
                Stamp(made ? std::min(requested.addDays(1 + i % 9), m_now) : requested));
            l.folder = topic.folder;
            Insert(l);
        }
    }

    // Every kind, content type and status, and every maker.
    void AddMixedFolder() {
        struct Entry {
            const char* type;
            const char* status;
            int maker;
            const char* level;
        };
        // clang-format off
        const Entry entries[] = {
            {"e-ryx", "active",   7,  "lecdet"},  {"e-ryx", "created",  15, "lechint"},
            {"e-ryx", "request",  31, "lecdet"},  {"e-ryx", "-",        kDemoUserKey, "lechint"},
            {"e-ryx", "inactive", 32, "lecdet"},  {"e-mp4", "active",   15, "lechint"},
            {"e-mp4", "created",  kDemoUserKey, "lecdet"}, {"e-img", "active", 31, "lechint"},
            {"e-img", "inactive", 7,  "lecdet"},  {"c-ryx", "active",   32, "lecdef"},
            {"c-ryx", "request",  7,  "lecdet"},  {"c-ryx", "-",        kDemoUserKey, "lecsum"},
            {"c-mp4", "created",  31, "lecdef"},  {"c-img", "active",   15, "lecdet"},
            {"c-img", "inactive", 32, "lecsum"},  {"c-mp4", "active",   7,  "lecsum"},
        };
        // clang-format on
        const std::vector<qint64> exams = ExamsOf(kDemoLectureMixFolder);
        // Without exams in the folder the whole set is skipped, concept entries too.
        if (exams.empty()) {
            return;
        }
        int k = 0;
        for (const Entry& e : entries) {
            NewLecture l;
            l.type = QString::fromLatin1(e.type);
            l.status = QString::fromLatin1(e.status);
            l.level = QString::fromLatin1(e.level);
            l.maker = e.maker;
            const bool exam = l.type.startsWith(QLatin1Char('e'));
            l.contentType = exam ? QStringLiteral("exam") : QStringLiteral("concept");
            // Exams rotate by k; concepts use the first three demo concepts, the ones in this
            // folder.
            l.contentKey = exam ? exams[static_cast<size_t>(k) % exams.size()] : kDemoFirstConceptKey + k % 3;
            l.name =
                exam ? QStringLiteral("최대공약수와 최소공배수 %1번 %2").arg(k + 1).arg(LevelCaption(l.level))
                     : QStringLiteral("최대공약수와 최소공배수 개념 %1").arg(LevelCaption(l.level));
            const bool made = l.status != QLatin1String("request") && l.status != QLatin1String("-");
            // e.g. the third entry (k = 2) would run 95 + 82 = 177 seconds if finished.
            l.seconds = made && !l.type.endsWith(QLatin1String("img")) ? 95 + k * 41 : 0;
            std::tie(l.client, l.managerName) = Manager(k);
            // The demo user's own lectures here were made by it, not asked of it.
            if (e.maker != kDemoUserKey) {
                // Open requests are recent (3 + k days back); all others were requested 20 + 3k
                // days back.
                l.requested = QString::fromStdString(
                    Stamp(m_now.addDays(l.status == QLatin1String("request") ? -(3 + k) : -(20 + 3 * k))));
            }
            // Entry k was updated k days and k hours before now.
            l.updated = QString::fromStdString(Stamp(m_now.addDays(-k).addSecs(-3600 * k)));
            l.folder = kDemoLectureMixFolder;
            Insert(l);
            ++k;
        }
    }

    // Tops the folder up to exactly kDemoManyLecturesCount lectures.
    void FillManyLecturesFolder() {
        // Only the shortfall is added: if the folder already holds the full count or more, the
        // loop does not run, and with no exams nothing is added.
        const std::vector<qint64> exams = ExamsOf(kDemoManyLecturesFolder);
        const qint64 present = AsInt(m_db.Query("SELECT COUNT(*) FROM lectures WHERE cl_key = ?",
                                                {std::int64_t{kDemoManyLecturesFolder}})
                                         .at(0)
                                         .at(0));
        static const char* const kKinds[] = {"ryx", "img", "mp4"};
        // The loop bound compares against the count at entry, so lectures added here do not change
        // it.
        for (int k = 0; k < kDemoManyLecturesCount - present && !exams.empty(); ++k) {
            NewLecture l;
            // k % 3 == 2 is a concept, so with kKinds[k % 3] exams are always ryx or img and
            // concepts always mp4.
            const bool exam = k % 3 != 2;
            l.contentType = exam ? QStringLiteral("exam") : QStringLiteral("concept");
            l.contentKey =
                exam ? exams[static_cast<size_t>(k) % exams.size()] : kDemoFirstConceptKey + 3 + k % 3;
            l.level = QString::fromLatin1(exam ? kExamLevels[k % 2] : kConceptLevels[k % 3]);
            l.type = QStringLiteral("%1-%2").arg(exam ? QStringLiteral("e") : QStringLiteral("c"),
                                                 QLatin1String(kKinds[k % 3]));
            // One in every seven (k = 3, 10, 17, …) is left unpublished.
            l.status = k % 7 == 3 ? QStringLiteral("created") : QStringLiteral("active");
            l.maker = kDemoMakerKeys[k % std::size(kDemoMakerKeys)];
            l.name =
                exam
                    ? QStringLiteral("정수와 유리수의 계산 %1번 %2").arg(k + 1).arg(LevelCaption(l.level))
                    : QStringLiteral("정수와 유리수의 계산 개념 %1 %2").arg(LevelCaption(l.level)).arg(k + 1);
            l.seconds = l.type.endsWith(QLatin1String("img")) ? 0 : 150 + (k * 29) % 600;
            std::tie(l.client, l.managerName) = Manager(k);
            // Requests step five days further back per lecture; each was updated six days after
            // its request.
            const QDateTime requested = m_now.addDays(-(40 + 5 * k));
            l.requested = QString::fromStdString(Stamp(requested));
            l.updated = QString::fromStdString(Stamp(requested.addDays(6)));
            l.folder = kDemoManyLecturesFolder;
            Insert(l);
        }
    }

public:
    // The folder of many lectures at the end of 중학교 1학년 (at the top when
    // that folder is gone), filled with exactly kDemoLectureBenchCount
    // lectures of the middle school's exams and of the demo concepts; nothing
    // when its key is taken or there are no such exams.
    void AddCollection() {
        // An existing row with the bench key means the collection is there already, or the key
        // belongs to another folder.
        if (!m_db.Query("SELECT 1 FROM categories WHERE cl_key = ?", {std::int64_t{kDemoLectureBenchFolder}})
                 .empty()) {
            return;
        }
        std::vector<std::pair<qint64, QString>> exams;
        for (const Row& row :
             m_db.Query("SELECT exam_key, exam_name FROM exams WHERE stage_id = 'mid' ORDER BY exam_key LIMIT 200")) {
            exams.emplace_back(AsInt(row[0]), QString::fromStdString(AsText(row[1])));
        }
        if (exams.empty()) {
            return;
        }
        // The folder goes under category 121 when that is an exam category; otherwise it is a
        // top-level folder of depth 1.
        constexpr std::int64_t kParent = 121;
        const auto parent = m_db.Query("SELECT depth FROM categories WHERE cl_key = ? AND family = 'exam'", {kParent});
        const std::int64_t parentKey = parent.empty() ? 0 : kParent;
        // Placed after the parent's existing children.
        const std::int64_t order =
            AsInt(m_db.Query("SELECT COALESCE(MAX(block_order), 0) + 1 FROM categories WHERE family = 'exam' AND "
                             "parent_key = ?",
                             {parentKey})
                      .at(0)
                      .at(0));
        m_db.Exec("INSERT INTO categories (cl_key, family, parent_key, cl_name, depth, block_order) VALUES (?, "
                  "'exam', ?, ?, ?, ?)",
                  {std::int64_t{kDemoLectureBenchFolder}, parentKey, u"강의 모음"_s.toStdString(),
                   parent.empty() ? std::int64_t{1} : AsInt(parent[0][0]) + 1, order});

        // Every maker, the demo user among them; mostly finished lectures.
        const qint64 makers[] = {kDemoMakerKeys[0], kDemoMakerKeys[1], kDemoUserKey, kDemoMakerKeys[2],
                                 kDemoMakerKeys[3]};
        // Both tables have lengths coprime to five, so kind and status patterns do not line up
        // with the exam and concept pattern.
        static const char* const kKinds[] = {"ryx", "ryx", "img", "ryx", "mp4", "ryx", "img"};
        static const char* const kStatuses[] = {"active",  "active", "created", "active",   "request", "active",
                                                "created", "-",      "active",  "inactive", "active"};
        std::map<std::pair<qint64, QString>, int> rounds;
        for (int k = 0; k < kDemoLectureBenchCount; ++k) {
            NewLecture l;
            const bool exam = k % 5 != 4;
            // Every group of five takes four exams, with no exam skipped: k = 0..3 use exams 0..3,
            // k = 4 is a concept, k = 5 uses exam 4, k = 7 uses exam 6.
            const auto& [examKey, examName] = exams[static_cast<size_t>(k / 5 * 4 + k % 5) % exams.size()];
            l.contentType = exam ? QStringLiteral("exam") : QStringLiteral("concept");
            // Concepts rotate through all demo concepts, one step per group of five.
            l.contentKey = exam ? examKey : kDemoFirstConceptKey + (k / 5) % kDemoConceptCount;
            // Exam levels switch every three lectures, concept levels every group of five.
            l.level = QString::fromLatin1(exam ? kExamLevels[(k / 3) % 2] : kConceptLevels[(k / 5) % 3]);
            l.type = QStringLiteral("%1-%2").arg(exam ? QStringLiteral("e") : QStringLiteral("c"),
                                                 QLatin1String(kKinds[k % std::size(kKinds)]));
            // Each maker gets two lectures in a row.
            l.maker = makers[(k / 2) % std::size(makers)];
            l.status = QString::fromLatin1(kStatuses[k % std::size(kStatuses)]);
            // The demo user's own lectures here were made by it, not asked of
            // it: its production list stays as it is.
            if (l.maker == kDemoUserKey && l.status == QLatin1String("request")) {
                l.status = QStringLiteral("-");
            }
            // Counts lectures per content and level, so names read 1, 2, 3 for repeats of the same
            // pair.
            const int round = ++rounds[{l.contentKey, l.level}];
            l.name = exam ? QStringLiteral("%1 %2 %3").arg(examName, LevelCaption(l.level)).arg(round)
                          : u"개념 %1 %2 %3"_s
                                .arg(l.contentKey - kDemoFirstConceptKey + 1)
                                .arg(LevelCaption(l.level))
                                .arg(round);
            const bool made = l.status != QLatin1String("request") && l.status != QLatin1String("-");
            l.seconds = made && !l.type.endsWith(QLatin1String("img")) ? 60 + (k * 37) % 840 : 0;
            std::tie(l.client, l.managerName) = Manager(k);
            // Requests lie 10 to 709 days back, shifted by up to 479 minutes.
            const QDateTime requested = m_now.addDays(-(10 + (k * 7) % 700)).addSecs(-60 * (k % 480));
            if (l.maker != kDemoUserKey) {
                l.requested = QString::fromStdString(Stamp(requested));
            }
            l.updated = QString::fromStdString(Stamp(made ? std::min(requested.addDays(1 + k % 12), m_now) : requested));
            l.folder = kDemoLectureBenchFolder;
            Insert(l);
        }
        // Run is not called for the collection, so its exams are synced here.
        for (const qint64 exam : m_exams) {
            SyncExamLectureSlots(m_db, exam);
        }
    }

private:
    Database& m_db;
    QDateTime m_now;
    std::set<qint64> m_exams;
};

} // namespace

// Keys run consecutively from the first production key; the first block falls in this year, the
// next in last year, the rest two years back.
std::vector<DemoProductionLecture> DemoProductionLectures() {
    constexpr int kTotal =
        kDemoProductionThisYearCount + kDemoProductionLastYearCount + kDemoProductionEarlierCount;
    std::vector<DemoProductionLecture> list;
    list.reserve(kTotal);
    for (int i = 0; i < kTotal; ++i) {
        DemoProductionLecture l;
        l.key = kDemoFirstProductionLectureKey + i;
        l.yearsBack = i < kDemoProductionThisYearCount                                  ? 0
                      : i < kDemoProductionThisYearCount + kDemoProductionLastYearCount ? 1
                                                                                        : 2;
        // The position within its year block, which DemoRequestTime spreads across that year.
        l.number = l.yearsBack == 0   ? i
                   : l.yearsBack == 1 ? i - kDemoProductionThisYearCount
                                      : i - kDemoProductionThisYearCount - kDemoProductionLastYearCount;
        l.topic = i % kTopicCount;
        // Mostly recorded lectures, some videos and pictures; mostly exams.
        static const char* const kKinds[] = {"ryx", "ryx", "ryx", "mp4", "ryx",
                                             "ryx", "img", "ryx", "mp4", "ryx"};
        static const char* const kStatuses[] = {"request", "created", "active",  "request", "active",
                                                "-",       "request", "created", "active",  "request"};
        // Three of every five are exams, the rest concepts.
        bool exam = i % 5 < 3;
        // Multiplying by 7 or 3 modulo 10 is a permutation, so every ten consecutive lectures use
        // each kind and each status entry once.
        QString kind = QString::fromLatin1(kKinds[(i * 7) % 10]);
        l.status = QString::fromLatin1(kStatuses[(i * 3) % 10]);
        // The first few are the requested recordings the local store finishes.
        switch (l.key) {
        case kDemoFinishedExamRecording:
            exam = true;
            l.recordedSeconds = kDemoFinishedExamRecordingSeconds;
            break;
        case kDemoFinishedConceptRecording:
            exam = false;
            l.recordedSeconds = kDemoFinishedConceptRecordingSeconds;
            break;
        case kDemoZeroSecondsRecording:
            exam = false;
            l.recordedSeconds = 0;
            break;
        case kDemoUnrecordedLecture:
            exam = true;
            break;
        default:
            break;
        }
        // Every key up to the unrecorded lecture is forced to an open recorded request.
        if (l.key <= kDemoUnrecordedLecture) {
            kind = QStringLiteral("ryx");
            l.status = QStringLiteral("request");
        }
        l.contentType = exam ? QStringLiteral("exam") : QStringLiteral("concept");
        l.lectureType = QStringLiteral("%1-%2").arg(exam ? QStringLiteral("e") : QStringLiteral("c"), kind);
        const QString topic = QString::fromUtf8(kTopics[l.topic].topic);
        const QString caption = LevelCaption(ProductionLevel(l));
        // The number counts rounds through the topics, so six consecutive lectures share it.
        l.name = exam ? QStringLiteral("%1 %2번 %3").arg(topic).arg(i / kTopicCount + 1).arg(caption)
                      : QStringLiteral("%1 개념 %2 %3").arg(topic, caption).arg(i / kTopicCount + 1);
        list.push_back(std::move(l));
    }
    return list;
}

// This year's lectures spread over the days elapsed so far: with day-of-year 60 and 30 lectures,
// number 10 falls on day 20, 21 January. Earlier years spread over 365 days.
QDateTime DemoRequestTime(const DemoProductionLecture& l, const QDate& today) {
    QDate day;
    if (l.yearsBack == 0) {
        const int span = today.dayOfYear();
        day = QDate(today.year(), 1, 1)
                  .addDays(static_cast<qint64>(l.number) * span / kDemoProductionThisYearCount);
    } else {
        const int count = l.yearsBack == 1 ? kDemoProductionLastYearCount : kDemoProductionEarlierCount;
        day = QDate(today.year() - l.yearsBack, 1, 1).addDays(static_cast<qint64>(l.number) * 365 / count);
    }
    // Times fall between 9:00 and 17:59 in minute steps of (number × 37) % 540.
    return QDateTime(day, QTime(9, 0).addSecs(60 * ((l.number * 37) % 540)));
}

void SeedDemoLectureWork(Database& db) {
    db.Transaction([&] {
        // The check and the mark share one transaction, so a failed seed leaves no mark and is
        // retried.
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-lecture-work'").empty()) {
            return;
        }
        WorkSeeder(db).Run();
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-lecture-work')");
    });
    // Added by a mark of its own, so that a database seeded before the
    // collection was there gets it too.
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-lecture-collection'").empty()) {
            return;
        }
        // A fresh seeder, so only exams touched by the collection are resynced.
        WorkSeeder(db).AddCollection();
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-lecture-collection')");
    });
}

} // namespace devserver

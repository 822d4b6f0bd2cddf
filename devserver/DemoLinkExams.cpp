/*
 * Seeds the demo's link-exam folders, the unit tree with its patterns, link exams that copy
 * existing exams under those patterns, a leader link exam per difficulty and pattern, and two exam
 * sets plus a study book. SeedDemoLinkExams runs this once in a transaction, behind a seed mark,
 * and only when link_exams is empty. LinkExamSeeder::Run depends on order: folders before
 * patterns, since patterns read the unit categories; patterns before placements, since PatternsOf
 * reads them; placements before leaders and sets, which read link_exams. Link-exam keys come from
 * one counter, starting at kDemoFirstLinkExamKey, shared by every placement.
 */
#include "DemoLinkExams.h"

#include "Content.h"
#include "Seed.h"

#include <QString>
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace devserver {

namespace {

// Written as solution_id on solution-scoped folders, the exam sets and the study book.
constexpr char kSolution[] = "kovix";

// clang-format off
const DemoFolder kLinkExamFolders[] = {
    {726, 702, "기본 문제", "elem"},
    {727, 702, "응용 문제", "elem"},
    {728, 703, "약수와 배수 익히기", "elem"},
    {729, 705, "분수의 나눗셈 연습", "elem"},
    {730, 726, "계산 연습 1회", "elem"},
    {kDemoLinkExamFolder, 712, "소인수분해 기본", "mid"},
    {732, 712, "소인수분해 심화", "mid"},
    {733, 713, "정수와 유리수 기본", "mid"},
    {734, 714, "일차방정식 풀이", "mid"},
    {kDemoLinkExamBenchFolder, 711, "종합 문제은행", "mid"},
    {kDemoLinkExamManyPatternsFolder, 711, "유형별 총정리", "mid"},
    {737, 716, "순환소수 기본", "mid"},
    {738, 717, "연립방정식 활용", "mid"},
    {739, kDemoLinkExamFolder, "최대공약수 1회", "mid"},
    {741, 722, "다항식 기본", "high"},
    {742, 723, "나머지정리 연습", "high"},
    {743, 725, "지수와 로그 기본", "high"},
    {744, 743, "지수와 로그 심화", "high"},
};

// Parent 0 makes a top-level unit. Every child comes after its parent, because AddDemoFolder reads
// the parent's row; parents 822, 832 and 842 must already exist in the "pat" family, or
// AddDemoFolder adds nothing for that entry.
const DemoFolder kUnitFolders[] = {
    // 2022
    {843, 0, "1. 자연수의 혼합 계산", "", "e5", "2022", "s1"},
    {844, 843, "1. 혼합 계산의 순서", "", "e5", "2022", "s1"},
    {845, 844, "유형 01 덧셈과 뺄셈이 섞인 식", "", "e5", "2022", "s1"},
    {846, 844, "유형 02 곱셈과 나눗셈이 섞인 식", "", "e5", "2022", "s1"},
    {847, 0, "2. 약수와 배수", "", "e5", "2022", "s1"},
    {848, 847, "1. 약수와 배수", "", "e5", "2022", "s1"},
    {849, 848, "유형 01 약수 구하기", "", "e5", "2022", "s1"},
    {850, 848, "유형 02 공배수 활용", "", "e5", "2022", "s1"},
    {851, 0, "1. 분수의 나눗셈", "", "e6", "2022", "s1"},
    {852, 851, "1. (분수)÷(자연수)", "", "e6", "2022", "s1"},
    {853, 852, "유형 01 분수를 자연수로 나누기", "", "e6", "2022", "s1"},
    {854, 0, "1. 분수의 곱셈", "", "e5", "2022", "s2"},
    {855, 854, "1. 분수의 곱셈", "", "e5", "2022", "s2"},
    {856, 855, "유형 01 (분수)×(자연수)", "", "e5", "2022", "s2"},
    {857, 0, "1. 덧셈과 뺄셈", "", "e3", "2022", "s1"},
    {858, 857, "1. 세 자리 수의 덧셈", "", "e3", "2022", "s1"},
    {859, 858, "유형 01 받아올림이 있는 덧셈", "", "e3", "2022", "s1"},
    {860, 0, "Ⅳ. 기본 도형", "", "m1", "2022", "s2"},
    {861, 860, "1. 기본 도형", "", "m1", "2022", "s2"},
    {862, 861, "유형 01 점, 선, 면", "", "m1", "2022", "s2"},
    {863, 861, "유형 02 각의 크기", "", "m1", "2022", "s2"},
    {864, 0, "Ⅲ. 문자와 식", "", "m1", "2022", "s1"},
    {865, 864, "1. 일차방정식", "", "m1", "2022", "s1"},
    {866, 865, "유형 01 등식의 성질", "", "m1", "2022", "s1"},
    {867, 865, "유형 02 일차방정식의 풀이", "", "m1", "2022", "s1"},
    {868, 865, "유형 03 일차방정식의 활용", "", "m1", "2022", "s1"},
    {869, 822, "유형 02 순환소수의 대소 비교", "", "m2", "2022", "s1"},
    {870, 0, "Ⅱ. 연립방정식", "", "m2", "2022", "s1"},
    {871, 870, "1. 연립일차방정식", "", "m2", "2022", "s1"},
    {872, 871, "유형 01 연립방정식의 풀이", "", "m2", "2022", "s1"},
    {873, 871, "유형 02 연립방정식의 활용", "", "m2", "2022", "s1"},
    {874, 0, "Ⅰ. 실수와 그 계산", "", "m3", "2022", "s1"},
    {875, 874, "1. 제곱근과 실수", "", "m3", "2022", "s1"},
    {876, 875, "유형 01 제곱근의 뜻", "", "m3", "2022", "s1"},
    {877, 832, "유형 02 다항식의 곱셈", "", "h1", "2022", "all"},
    {878, 0, "Ⅱ. 나머지정리", "", "h1", "2022", "all"},
    {879, 878, "1. 나머지정리", "", "h1", "2022", "all"},
    {880, 879, "유형 01 나머지정리", "", "h1", "2022", "all"},
    {881, 0, "Ⅰ. 지수함수와 로그함수", "", "h3", "2022", "all"},
    {882, 881, "1. 지수와 로그", "", "h3", "2022", "all"},
    {883, 882, "유형 01 거듭제곱근", "", "h3", "2022", "all"},
    // 2015
    {884, 842, "유형 01 소인수분해", "", "m1", "2015", "s1"},
    {885, 842, "유형 02 최대공약수", "", "m1", "2015", "s1"},
    {886, 0, "1. 약수와 배수", "", "e5", "2015", "s1"},
    {887, 886, "1. 약수와 배수", "", "e5", "2015", "s1"},
    {888, 887, "유형 01 약수와 배수의 관계", "", "e5", "2015", "s1"},
    {889, 0, "Ⅰ. 삼각형의 성질", "", "m2", "2015", "s2"},
    {890, 889, "1. 이등변삼각형", "", "m2", "2015", "s2"},
    {891, 890, "유형 01 이등변삼각형의 성질", "", "m2", "2015", "s2"},
    {892, 0, "Ⅰ. 다항식", "", "h1", "2015", "all"},
    {893, 892, "1. 다항식의 연산", "", "h1", "2015", "all"},
    {894, 893, "유형 01 다항식의 덧셈과 뺄셈", "", "h1", "2015", "all"},
    {895, 0, "Ⅰ. 지수함수와 로그함수", "", "h3", "2015", "all"},
    {896, 895, "1. 지수", "", "h3", "2015", "all"},
    {897, 896, "유형 01 지수법칙", "", "h3", "2015", "all"},
};
// clang-format on

// Minor units that hold patterns of their own besides their pattern groups.
const int kMinorUnitsWithPatterns[] = {kDemoPatternSunit, 842, 875};

// Which exams a link-exam folder takes and the units whose patterns they go to.
struct Placement {
    // Must be a "linkexam" folder, otherwise Place inserts nothing for it.
    int linkExamFolder;
    // Exams are taken folder by folder in listed order, each folder by exam key.
    std::vector<int> examFolders;
    int firstExam = 0; // index into the exams of the folders
    // kDemoLinkExamFolder takes exams 0 to 19 of folder 123 and 732 takes 20 to 34, so the two
    // split one folder without overlap.
    int examCount = 0; // 0: all of them
    // Punit keys whose patterns take the exams; the order decides which pattern gets the first
    // exam, so 726 and 727 begin on different patterns.
    std::vector<int> units;
};

// clang-format off
const Placement kPlacements[] = {
    {726, {103}, 0, 0, {845, 846}},
    {727, {103}, 0, 0, {846, 845}},
    {728, {104}, 0, 0, {849, 850}},
    {729, {108}, 0, 0, {853}},
    {730, {105}, 0, 0, {849}},
    {kDemoLinkExamFolder, {123}, 0, 20, {kDemoPatternPunit, 804, 805}},
    {732, {123}, 20, 15, {803, 804, 805}},
    {733, {125, 126}, 0, 0, {813}},
    {734, {129}, 0, 0, {866, 867, 868}},
    {737, {143}, 0, 0, {823, 869}},
    {738, {148}, 0, 0, {872, 873}},
    {739, {124}, 0, 0, {807, 808}},
    {741, {184}, 0, 0, {833, 877}},
    {742, {185}, 0, 0, {880}},
    {743, {191}, 0, 0, {883}},
    {744, {191}, 0, 0, {897}},
};
// clang-format on

const char* const kPatternSuffixes[] = {"개념 이해", "계산 연습", "활용 문제", "서술형 연습"};
// Paired by index with kPatternSuffixes and with the pattern's position i; the two patterns of a
// minor unit get "base" and "app".
const char* const kPatternTypes[] = {"base", "app", "adv", "other"};

// "유형 01 거듭제곱" → "거듭제곱"
QString UnitTopic(const QString& name) {
    // "유형 NN rest" with more than two words gives rest. Otherwise a ". " at index 1 to 3 is cut
    // off: "1. 약수와 배수" gives "약수와 배수", "Ⅳ. 기본 도형" gives "기본 도형". Any other name is kept whole.
    const QStringList words = name.split(QLatin1Char(' '));
    if (words.size() > 2 && words[0] == QStringLiteral("유형")) {
        return words.mid(2).join(QLatin1Char(' '));
    }
    const qsizetype dot = name.indexOf(QStringLiteral(". "));
    return dot > 0 && dot <= 3 ? name.mid(dot + 2) : name;
}

// Holds the database, one timestamp text taken at construction so all rows share a create time,
// and the next link-exam key.
class LinkExamSeeder {
public:
    explicit LinkExamSeeder(Database& db) : m_db(db), m_now(NowText()) {}

    void Run() {
        for (const DemoFolder& f : kLinkExamFolders) {
            AddFolder("linkexam", f);
        }
        for (const DemoFolder& f : kUnitFolders) {
            AddFolder("pat", f);
        }
        AddPatterns();
        for (const Placement& p : kPlacements) {
            Place(p.linkExamFolder, ExamsOf(p.examFolders, p.firstExam, p.examCount), PatternsOf(p.units), 1);
        }
        PlaceBench();
        PlaceManyPatterns();
        SetLeaders();
        AddExamSetsAndBooks();
    }

private:
    void AddFolder(const char* family, const DemoFolder& f) { AddDemoFolder(m_db, family, f); }

    // Three or four patterns in every pattern group, two in a few minor units.
    void AddPatterns() {
        // Only unit rows below the top level have munit_key set. A depth-2 row has punit_key 0 and
        // is a minor unit; deeper rows carry their own key as punit_key and are pattern groups.
        const auto groups = m_db.Query("SELECT cl_key, cl_name, munit_key, sunit_key, punit_key FROM categories "
                                       "WHERE family = 'pat' AND munit_key > 0 ORDER BY cl_key");
        int groupNo = 0;
        for (const Row& g : groups) {
            const std::int64_t punit = AsInt(g[4]);
            const std::int64_t sunit = AsInt(g[3]);
            const bool minorWithPatterns =
                punit == 0 && std::find(std::begin(kMinorUnitsWithPatterns), std::end(kMinorUnitsWithPatterns),
                                        sunit) != std::end(kMinorUnitsWithPatterns);
            if (punit == 0 && !minorWithPatterns) {
                continue;
            }
            // groupNo counts pattern groups only, so they alternate 3, 4, 3, 4 patterns; the
            // listed minor units always get 2.
            const int count = punit == 0 ? 2 : 3 + groupNo++ % 2;
            const QString topic = UnitTopic(QString::fromStdString(AsText(g[1])));
            for (int i = 0; i < count; ++i) {
                const QString name =
                    punit == 0 ? QStringLiteral("%1 종합 %2").arg(topic).arg(i + 1)
                               : QStringLiteral("%1 %2").arg(topic, QString::fromUtf8(kPatternSuffixes[i]));
                // A minor unit's patterns are stored with punit_key 0 and its own sunit_key.
                m_db.Exec("INSERT INTO patterns (pat_name, status, pat_type, block_order, munit_key, sunit_key, "
                          "punit_key, create_datetime) VALUES (?, 'active', ?, ?, ?, ?, ?, ?)",
                          {name.toStdString(), std::string(kPatternTypes[i]), std::int64_t{i + 1}, AsInt(g[2]),
                           sunit, punit, m_now});
            }
        }
    }

    // Concatenates per unit in the given order, each unit by block order then key; a unit without
    // patterns adds nothing.
    std::vector<std::int64_t> PatternsOf(const std::vector<int>& units) {
        std::vector<std::int64_t> keys;
        for (const int unit : units) {
            for (const Row& r :
                 m_db.Query("SELECT pat_key FROM patterns WHERE punit_key = ? ORDER BY block_order, pat_key",
                            {std::int64_t{unit}})) {
                keys.push_back(AsInt(r[0]));
            }
        }
        return keys;
    }

    // Example: 35 exams in folder 123 with first 20 and count 15 give exams 20 to 34. When first
    // is not below the total the result is empty and Place does nothing.
    std::vector<std::int64_t> ExamsOf(const std::vector<int>& folders, int first, int count) {
        std::vector<std::int64_t> keys;
        for (const int folder : folders) {
            for (const Row& r :
                 m_db.Query("SELECT exam_key FROM exams WHERE cl_key = ? ORDER BY exam_key", {std::int64_t{folder}})) {
                keys.push_back(AsInt(r[0]));
            }
        }
        if (first >= static_cast<int>(keys.size())) {
            return {};
        }
        keys.erase(keys.begin(), keys.begin() + first);
        if (count > 0 && count < static_cast<int>(keys.size())) {
            keys.resize(static_cast<size_t>(count));
        }
        return keys;
    }

    // The exams go to the patterns in turn, perPattern at a time.
    void Place(int folder, const std::vector<std::int64_t>& exams, const std::vector<std::int64_t>& patterns,
               size_t perPattern) {
        // Nothing is inserted without exams, without patterns, or when the folder is not a
        // "linkexam" folder.
        if (exams.empty() || patterns.empty() ||
            m_db.Query("SELECT 1 FROM categories WHERE cl_key = ? AND family = 'linkexam'", {std::int64_t{folder}})
                .empty()) {
            return;
        }
        std::map<std::int64_t, std::int64_t> order;
        for (size_t i = 0; i < exams.size(); ++i) {
            // Exam i goes to pattern (i / perPattern) mod count: with perPattern 2 and 3 patterns,
            // exams 0–1 go to the first, 2–3 the second, 4–5 the third, and 6 back to the first.
            const std::int64_t pattern = patterns[(i / perPattern) % patterns.size()];
            const auto exam = FindExam(m_db, exams[i]);
            // A missing exam is skipped before a key is taken, so keys stay consecutive.
            if (!exam) {
                continue;
            }
            const std::int64_t key = m_nextKey++;
            const Row& e = *exam;
            // Now and then one is published to the school service.
            const std::int64_t published = key % 6 == 0 ? 800000 + key : 0;
            // kExamColumns: 0 exam_key, 1 examtext_key, 2 exam_name, 3 difficulty, 4-6 options,
            // 10 obj_answer, 11 sbj_answer, 14 activity, 15 content, 16 level, 17 stage.
            m_db.Exec("INSERT INTO link_exams (linkexam_key, linkexam_code, linkexam_name, exam_key, examtext_key, "
                      "cl_key, pat_key, difficulty, obj_option, sbj_option, des_option, activity_section_id, "
                      "content_section_id, exam_level, stage_id, obj_answer, sbj_answer, vx_lecture_key, "
                      "block_order, user_key, create_datetime) "
                      "VALUES (?, printf('N%08d', ?), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {key, key, e[2], e[0], e[1], std::int64_t{folder}, pattern, e[3], e[4], e[5], e[6], e[14],
                       e[15], e[16], e[17], e[10], e[11], published, ++order[pattern], std::int64_t{kDemoUserKey},
                       m_now});
        }
    }

    // The first kDemoLinkExamBenchCount exams of the middle school under the
    // patterns of its units.
    void PlaceBench() {
        // All or nothing: fewer middle-school exams than kDemoLinkExamBenchCount place none. With
        // perPattern 1 the exams cycle over the patterns of the ten units.
        std::vector<std::int64_t> exams;
        for (const Row& r : m_db.Query("SELECT exam_key FROM exams WHERE stage_id = 'mid' ORDER BY exam_key LIMIT ?",
                                       {std::int64_t{kDemoLinkExamBenchCount}})) {
            exams.push_back(AsInt(r[0]));
        }
        if (exams.size() < static_cast<size_t>(kDemoLinkExamBenchCount)) {
            return;
        }
        Place(kDemoLinkExamBenchFolder, exams, PatternsOf({803, 804, 805, 807, 808, 813, 823, 866, 867, 868}), 1);
    }

    // Two link exams under each of kDemoLinkExamManyPatternsCount patterns.
    void PlaceManyPatterns() {
        // The first N patterns by key take the 2N newest middle-school exams; the LIMIT and the
        // size check together mean exactly two consecutive exams per pattern.
        std::vector<std::int64_t> patterns;
        for (const Row& r : m_db.Query("SELECT pat_key FROM patterns ORDER BY pat_key LIMIT ?",
                                       {std::int64_t{kDemoLinkExamManyPatternsCount}})) {
            patterns.push_back(AsInt(r[0]));
        }
        std::vector<std::int64_t> exams;
        for (const Row& r : m_db.Query("SELECT exam_key FROM exams WHERE stage_id = 'mid' ORDER BY exam_key DESC "
                                       "LIMIT ?",
                                       {std::int64_t{2 * kDemoLinkExamManyPatternsCount}})) {
            exams.push_back(AsInt(r[0]));
        }
        if (patterns.size() < static_cast<size_t>(kDemoLinkExamManyPatternsCount) ||
            exams.size() < 2 * patterns.size()) {
            return;
        }
        Place(kDemoLinkExamManyPatternsFolder, exams, patterns, 2);
    }

    // A leader per difficulty from the pattern's link exams; every fifth
    // pattern has none, others miss d4 or d1 now and then.
    void SetLeaders() {
        // Index i follows pattern key order: i = 4 gets no leaders, i = 1 and 7 lack d4, i = 2 and
        // 5 lack d1.
        const auto patterns = m_db.Query("SELECT pat_key FROM patterns ORDER BY pat_key");
        for (size_t i = 0; i < patterns.size(); ++i) {
            if (i % 5 == 4) {
                continue;
            }
            const std::int64_t pattern = AsInt(patterns[i][0]);
            for (int d = 1; d <= 4; ++d) {
                if ((d == 4 && i % 3 == 1) || (d == 1 && i % 3 == 2)) {
                    continue;
                }
                const std::string difficulty = "d" + std::to_string(d);
                const auto first = m_db.Query("SELECT MIN(linkexam_key) FROM link_exams WHERE pat_key = ? AND "
                                              "difficulty = ?",
                                              {pattern, difficulty});
                // The column name is built only from the loop's d1 to d4, and the update runs only
                // for a positive key.
                const std::int64_t leader = AsInt(first.at(0).at(0));
                if (leader > 0) {
                    m_db.Exec("UPDATE patterns SET " + difficulty + "_linkexam_key = ? WHERE pat_key = ?",
                              {leader, pattern});
                }
            }
        }
    }

    // Two exam sets and a study book built from the small link-exam folder.
    void AddExamSetsAndBooks() {
        // Needs ten link exams in the small folder and both categories 912 and 962, or adds
        // nothing.
        const auto linkExams =
            m_db.Query("SELECT linkexam_key, linkexam_code, linkexam_name, exam_key, examtext_key, pat_key, "
                       "difficulty, obj_option, sbj_option, des_option FROM link_exams WHERE cl_key = ? "
                       "ORDER BY linkexam_key LIMIT 10",
                       {std::int64_t{kDemoLinkExamFolder}});
        if (linkExams.size() < 10 ||
            m_db.Query("SELECT 1 FROM categories WHERE cl_key IN (912, 962)").size() < 2) {
            return;
        }
        const char* const setNames[] = {"중1-1 소인수분해 단원평가 A", "중1-1 소인수분해 단원평가 B"};
        for (int s = 0; s < 2; ++s) {
            m_db.Exec("INSERT INTO exam_sets (examset_name, solution_id, type_key, grade_id, exam_cnt, totaldiff_id, "
                      "start_munit_name, end_munit_name, make_user_name, update_datetime, cl_key, company_key, "
                      "stage_id) VALUES (?, ?, 1, 'm1', 5, 'd2', 'Ⅰ. 소인수분해', 'Ⅰ. 소인수분해', ?, ?, 912, 1, "
                      "'mid')",
                      {std::string(setNames[s]), std::string(kSolution), std::string(kDemoUserName), m_now});
            // The code is made from the key after the insert: key 7 gives S000007.
            const std::int64_t set = m_db.LastInsertId();
            m_db.Exec("UPDATE exam_sets SET examset_code = printf('S%06d', examset_key) WHERE examset_key = ?", {set});
            // Set s takes link exams s × 3 to s × 3 + 4, so set A uses 0–4 and set B 3–7, sharing
            // two; five items of 20 points make 100.
            for (int i = 0; i < 5; ++i) {
                m_db.Exec("INSERT INTO exam_set_items (examset_key, exam_no, linkexam_key, choice_exam_type, "
                          "exam_point) VALUES (?, ?, ?, 'obj', 20)",
                          {set, std::int64_t{i + 1}, linkExams[static_cast<size_t>(s * 3 + i)][0]});
            }
        }
        m_db.Exec("INSERT INTO study_books (studybook_name, studybook_type, series, grade_id, semester_id, "
                  "revise_id, totaldiff_id, status, cl_key, stage_id, solution_id, make_user_key, make_user_name, "
                  "version) VALUES ('소인수분해 개념 익힘책', 'concept', '개념서', 'm1', 's1', '2022', 'd2', 'create', "
                  "962, 'mid', ?, ?, ?, '1')",
                  {std::string(kSolution), std::int64_t{kDemoUserKey}, std::string(kDemoUserName)});
        const std::int64_t book = m_db.LastInsertId();
        m_db.Exec("UPDATE study_books SET studybook_code = printf('B%06d', studybook_key) WHERE studybook_key = ?",
                  {book});
        // The book takes the first four link exams, numbered 1 to 4 in section 1.
        for (size_t i = 0; i < 4; ++i) {
            const Row& l = linkExams[i];
            m_db.Exec("INSERT INTO study_book_items (studybook_key, section_no, list, exam_key, examtext_key, "
                      "linkexam_key, linkexam_code, linkexam_name, pat_key, difficulty, obj_option, sbj_option, "
                      "des_option, exam_no, exam_type, exam_point) VALUES (?, 1, 'exam', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, 'obj', 0)",
                      {book, l[3], l[4], l[0], l[1], l[2], l[5], l[6], l[7], l[8], l[9], std::int64_t(i + 1)});
        }
    }

    Database& m_db;
    std::string m_now;
    std::int64_t m_nextKey = kDemoFirstLinkExamKey;
};

} // namespace

// False when the key already exists or the parent is missing in the same family, so reruns add no
// duplicates. In the unit tree 843 (depth 1) has units 0, 844 under it gets {843, 844, 0}, and 845
// under 844 gets {843, 844, 845}.
bool AddDemoFolder(Database& db, const char* family, const DemoFolder& f) {
    if (!db.Query("SELECT 1 FROM categories WHERE cl_key = ?", {std::int64_t{f.key}}).empty()) {
        return false;
    }
    std::int64_t depth = 1;
    std::array<std::int64_t, 3> parentUnits{0, 0, 0};
    if (f.parent != 0) {
        const auto parent =
            db.Query("SELECT depth, munit_key, sunit_key FROM categories WHERE cl_key = ? AND family = ?",
                     {std::int64_t{f.parent}, std::string(family)});
        if (parent.empty()) {
            return false;
        }
        depth = AsInt(parent[0][0]) + 1;
        parentUnits = {AsInt(parent[0][1]), AsInt(parent[0][2]), 0};
    }
    const bool unitTree = std::string(family) == "pat";
    std::array<std::int64_t, 3> units{0, 0, 0};
    if (unitTree && depth == 2) {
        units = {f.parent, f.key, 0};
    } else if (unitTree && depth >= 3) {
        units = {parentUnits[0], parentUnits[1], f.key};
    }
    // The exam tree and the unit tree belong to no solution.
    const bool solutionScoped = !unitTree && std::string(family) != "exam";
    // The next block order among siblings of the same family and parent; the first child gets 1.
    const std::int64_t order =
        AsInt(db.Query("SELECT COALESCE(MAX(block_order), 0) + 1 FROM categories WHERE family = ? AND parent_key = ?",
                       {std::string(family), std::int64_t{f.parent}})
                  .at(0)
                  .at(0));
    db.Exec("INSERT INTO categories (cl_key, family, parent_key, cl_name, depth, block_order, munit_key, sunit_key, "
            "punit_key, solution_id, stage_id, grade_id, revise_id, semester_id) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::int64_t{f.key}, std::string(family), std::int64_t{f.parent}, std::string(f.name), depth, order,
             units[0], units[1], units[2], std::string(solutionScoped ? kSolution : ""), std::string(f.stage),
             std::string(f.grade), std::string(f.revise), std::string(f.semester)});
    return true;
}

// The mark is written before the emptiness check, so when link exams already exist the seeder is
// skipped for good, not only this time.
void SeedDemoLinkExams(Database& db) {
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-link-exams'").empty()) {
            return;
        }
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-link-exams')");
        if (!db.Query("SELECT 1 FROM link_exams LIMIT 1").empty()) {
            return;
        }
        LinkExamSeeder(db).Run();
    });
}

} // namespace devserver

/*
 * Builds the demo exam content: a tree of exam folders whose leaves get generated exams, shared
 * reading passages and twin groups, then four further category trees, a folder of spare passages
 * and finally the demo lectures. ContentSeeder::Run writes every exam folder before any exam.
 * AddExams hands the exams of one folder, as SeededExam records, first to AddPassages and then to
 * AddTwins. Exam, passage and twin keys come from counters in the seeder that run on across
 * folders in table order. SeedDemoContent runs each stage in its own transaction behind its own
 * seed mark.
 */
#include "DemoContent.h"
#include "DemoLectures.h"

#include "Content.h"
#include "DemoProblems.h"
#include "Seed.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace devserver {

namespace {

using T = DemoTopic;

// A folder of the exam tree; leaves name the topic of their exams and how
// many there are.
struct ExamFolder {
    // Stored as the cl_key of the folder and of every exam in it.
    int key;
    int parent;
    const char* name;
    // Zero marks a branch folder, which gets a category row but no exams.
    int exams = 0;
    // Passed to MakeDemoProblem for each exam's problem.
    DemoTopic topic = DemoTopic::MixedCalc;
    // Written to each exam's content_section_id.
    const char* content = ""; // content area code
};

// clang-format off
const ExamFolder kExamFolders[] = {
    {101, 0, "초등 수학"},
    {102, 101, "5학년"},
    {103, 102, "1. 자연수의 혼합 계산", 8, T::MixedCalc, "yonsan"},
    {104, 102, "2. 약수와 배수", 9, T::Divisors, "yonsan"},
    {105, 102, "3. 규칙과 대응", 6, T::Correspondence, "gyuchig"},
    {106, 102, "4. 약분과 통분", 7, T::ReduceFraction, "yonsan"},
    {107, 101, "6학년"},
    {108, 107, "1. 분수의 나눗셈", 8, T::FractionDivision, "yonsan"},
    {109, 107, "2. 소수의 나눗셈", 7, T::DecimalDivision, "yonsan"},
    {110, 107, "3. 각기둥과 각뿔", 5, T::Prism, "dohyung"},

    {121, 0, "중학교 1학년"},
    {122, 121, "1. 수와 연산"},
    {123, 122, "소인수분해", kDemoManyExamsCount, T::PrimeFactors, "yonsan"},
    {124, 122, "최대공약수와 최소공배수", 10, T::GcdLcm, "yonsan"},
    {125, 122, "정수와 유리수", 9, T::Integers, "yonsan"},
    {126, 122, "정수와 유리수의 계산", 12, T::SignedCalc, "yonsan"},
    {127, 121, "2. 문자와 식"},
    {128, 127, "문자의 사용과 식의 계산", 8, T::ExpressionValue, "munja"},
    {129, 127, "일차방정식", 11, T::LinearEquation, "munja"},
    {130, 121, "3. 좌표평면과 그래프"},
    {131, 130, "순서쌍과 좌표", 6, T::Quadrant, "hamsu"},
    {132, 130, "정비례와 반비례", 7, T::Proportion, "hamsu"},
    {133, 121, "4. 기본 도형"},
    {134, 133, "기본 도형과 작도", 6, T::TriangleAngle, "giha"},
    {135, 133, "평면도형의 성질", 5, T::PolygonAngle, "giha"},

    {141, 0, "중학교 2학년"},
    {142, 141, "1. 수와 식의 계산"},
    {143, 142, "유리수와 순환소수", 7, T::RepeatingDecimal, "yonsan"},
    {144, 142, "단항식의 계산", 8, T::Monomial, "munja"},
    {145, 142, "다항식의 계산", 6, T::Polynomial, "munja"},
    {146, 141, "2. 부등식과 연립방정식"},
    {147, 146, "일차부등식", 8, T::Inequality, "munja"},
    {148, 146, "연립일차방정식", 10, T::LinearSystem, "munja"},
    {149, 141, "3. 일차함수"},
    {150, 149, "일차함수와 그래프", 9, T::LinearFunction, "hamsu"},
    {151, 149, "일차함수와 일차방정식의 관계", 6, T::Intercepts, "hamsu"},

    {161, 0, "중학교 3학년"},
    {162, 161, "1. 실수와 그 계산"},
    {163, 162, "제곱근과 실수", 8, T::SquareRoot, "yonsan"},
    {164, 162, "근호를 포함한 식의 계산", 6, T::RootCalc, "yonsan"},
    {165, 161, "2. 다항식의 곱셈과 인수분해"},
    {166, 165, "다항식의 곱셈", 7, T::Expansion, "munja"},
    {167, 165, "인수분해", 9, T::Factoring, "munja"},
    {168, 161, "3. 이차방정식"},
    {169, 168, "이차방정식의 풀이", 10, T::QuadraticEquation, "munja"},
    {170, 161, "4. 이차함수"},
    {171, 170, "이차함수의 그래프", 7, T::QuadraticFunction, "hamsu"},
    {kDemoEmptyFolder, 170, "이차함수의 활용"},

    {181, 0, "고등 수학"},
    {182, 181, "공통수학1"},
    {183, 182, "1. 다항식"},
    {184, 183, "다항식의 연산", 6, T::PolynomialOps, "munja"},
    {185, 183, "나머지정리", 8, T::Remainder, "munja"},
    {186, 182, "2. 방정식과 부등식"},
    {187, 186, "복소수", 7, T::ComplexNumber, "yonsan"},
    {188, 186, "이차방정식과 이차함수", 6, T::RootsSum, "hamsu"},
    {189, 181, "수학Ⅰ"},
    {190, 189, "1. 지수함수와 로그함수"},
    {191, 190, "지수와 로그", 8, T::Exponent, "hamsu"},
    {192, 189, "2. 삼각함수"},
    {193, 192, "삼각함수의 뜻과 그래프", 6, T::Trigonometry, "hamsu"},
    {194, 189, "3. 수열"},
    {195, 194, "등차수열과 등비수열", 9, T::Sequence, "yonsan"},
};
// clang-format on

// A folder of one of the other trees, with its scope.
struct OtherFolder {
    int key;
    int parent;
    const char* name;
    // Written to stage_id; the linkexam, examset and studybook tables set it.
    const char* stage = "";
    // grade, revise and semester are set only in kPatternFolders and are stored as grade_id,
    // revise_id and semester_id.
    const char* grade = "";
    const char* revise = "";
    const char* semester = "";
    // Given only for the second-level pattern folders.
    const char* outline = "";
};

// clang-format off
const OtherFolder kLinkExamFolders[] = {
    {701, 0, "초등 5학년 1학기", "elem"},
    {702, 701, "1. 자연수의 혼합 계산", "elem"},
    {703, 701, "2. 약수와 배수", "elem"},
    {704, 0, "초등 6학년 1학기", "elem"},
    {705, 704, "1. 분수의 나눗셈", "elem"},
    {711, 0, "중학교 1학년 1학기", "mid"},
    {712, 711, "1. 소인수분해", "mid"},
    {713, 711, "2. 정수와 유리수", "mid"},
    {714, 711, "3. 일차방정식", "mid"},
    {715, 0, "중학교 2학년 1학기", "mid"},
    {716, 715, "1. 유리수와 순환소수", "mid"},
    {717, 715, "2. 연립일차방정식", "mid"},
    {721, 0, "공통수학1", "high"},
    {722, 721, "1. 다항식의 연산", "high"},
    {723, 721, "2. 나머지정리", "high"},
    {724, 0, "수학Ⅰ", "high"},
    {725, 724, "1. 지수와 로그", "high"},
};

// In the pat tree, depth 1 folders are major units, depth 2 minor units and depth 3 pattern
// groups. AddOtherTree derives their unit keys from that depth.
const OtherFolder kPatternFolders[] = {
    {801, 0, "Ⅰ. 소인수분해", "", "m1", "2022", "s1"},
    {802, 801, "1. 소인수분해", "", "m1", "2022", "s1", "거듭제곱과 소인수분해의 뜻을 알고 자연수를 소인수분해할 수 있다."},
    {803, 802, "유형 01 거듭제곱", "", "m1", "2022", "s1"},
    {804, 802, "유형 02 소인수분해하기", "", "m1", "2022", "s1"},
    {805, 802, "유형 03 약수의 개수", "", "m1", "2022", "s1"},
    {806, 801, "2. 최대공약수와 최소공배수", "", "m1", "2022", "s1", "최대공약수와 최소공배수를 구하고 활용할 수 있다."},
    {807, 806, "유형 01 최대공약수 구하기", "", "m1", "2022", "s1"},
    {808, 806, "유형 02 최소공배수의 활용", "", "m1", "2022", "s1"},
    {811, 0, "Ⅱ. 정수와 유리수", "", "m1", "2022", "s1"},
    {812, 811, "1. 정수와 유리수", "", "m1", "2022", "s1", "양수와 음수, 정수와 유리수의 개념을 이해한다."},
    {813, 812, "유형 01 수직선과 절댓값", "", "m1", "2022", "s1"},
    {821, 0, "Ⅰ. 유리수와 순환소수", "", "m2", "2022", "s1"},
    {822, 821, "1. 유리수와 순환소수", "", "m2", "2022", "s1", "순환소수를 분수로 나타낼 수 있다."},
    {823, 822, "유형 01 순환소수를 분수로", "", "m2", "2022", "s1"},
    {831, 0, "Ⅰ. 다항식", "", "h1", "2022", "all"},
    {832, 831, "1. 다항식의 연산", "", "h1", "2022", "all", "다항식의 사칙연산을 할 수 있다."},
    {833, 832, "유형 01 다항식의 덧셈과 뺄셈", "", "h1", "2022", "all"},
    {841, 0, "Ⅰ. 수와 연산", "", "m1", "2015", "s1"},
    {842, 841, "1. 소인수분해", "", "m1", "2015", "s1", "소인수분해의 뜻을 안다."},
};

// Only these folders get company_key kCompany and user_key kDemoUserKey.
const OtherFolder kExamSetFolders[] = {
    {901, 0, "초등 단원평가", "elem"},
    {902, 901, "5학년 1학기", "elem"},
    {911, 0, "단원평가", "mid"},
    {912, 911, "중1-1 단원평가", "mid"},
    {913, 911, "중2-1 단원평가", "mid"},
    {914, 0, "일일 테스트", "mid"},
    {915, 914, "3월", "mid"},
    {916, 914, "4월", "mid"},
    {921, 0, "내신 대비", "high"},
    {922, 921, "공통수학1 중간고사", "high"},
};

// Scoped by stage, like the link-exam and exam-set trees.
const OtherFolder kStudyBookFolders[] = {
    {951, 0, "초등 교과서 연계", "elem"},
    {952, 951, "5학년 1학기", "elem"},
    {961, 0, "개념서", "mid"},
    {962, 961, "중1-1", "mid"},
    {963, 961, "중1-2", "mid"},
    {964, 961, "중2-1", "mid"},
    {965, 0, "유형서", "mid"},
    {966, 965, "중1-1", "mid"},
    {971, 0, "수능 대비", "high"},
    {972, 971, "수학Ⅰ", "high"},
};
// clang-format on

constexpr char kSolution[] = "kovix";
// kSolution becomes the solution_id of every folder outside the exam and pat families; kCompany
// becomes the company_key of exam-set folders.
constexpr int kCompany = 1;

// Maps a top-level exam folder to the stage its exams get: 101 gives elem, 181 gives high, and
// every other key, the three middle-school grades included, gives mid.
const char* StageOf(int topFolder) {
    switch (topFolder) {
    case 101:
        return "elem";
    case 181:
        return "high";
    default:
        return "mid";
    }
}

// "1. 자연수의 혼합 계산" → "자연수의 혼합 계산"
QString Topic(const char* folderName) {
    QString name = QString::fromUtf8(folderName);
    // Only a dot at index 1 or 2 counts, that is, after a one- or two-digit number. 소인수분해 has no
    // dot and is returned whole, and a '. ' further into a name is left alone.
    const qsizetype dot = name.indexOf(QStringLiteral(". "));
    return dot > 0 && dot <= 2 ? name.mid(dot + 2) : name;
}

// A demo passage: its text is drawn on its pictures and written into its
// packages when they are first asked for. examKey is the exam it was made
// with, 0 for none.
void InsertDemoPassage(Database& db, qint64 key, qint64 folder, qint64 examKey, const QDateTime& now) {
    // Seeded with the passage key, so each passage draws its own text and date.
    Dice d(static_cast<quint32>(key));
    const QStringList text = MakeDemoPassage(d);
    // text_height is always 240, and the lines are stored as one compact JSON array in demo_text;
    // exam_key 0 means no exam.
    db.Exec("INSERT INTO passages (examtext_key, cl_key, exam_key, text_height, make_user_key, "
            "create_datetime, demo_text) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {std::int64_t{key}, std::int64_t{folder}, std::int64_t{examKey}, std::int64_t{240},
             std::int64_t{kDemoUserKey},
             now.addDays(-d.range(40, 400)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(),
             QJsonDocument(QJsonArray::fromStringList(text)).toJson(QJsonDocument::Compact).toStdString()});
}

// The folder of passages gathered for reuse, at the end of 중학교 1학년 (at
// the top when that folder is gone): more passages than one page of the
// passage screen holds, none of them used by an exam yet. Its keys follow the
// passages already there. Added by a mark of its own, so that a database
// seeded before it was there gets it too.
void AddPassageCollection(Database& db) {
    // Any family counts here: when some category already has kDemoPassageFolder as its key,
    // nothing is added, and the caller still writes its mark.
    if (!db.Query("SELECT 1 FROM categories WHERE cl_key = ?", {std::int64_t{kDemoPassageFolder}}).empty()) {
        return;
    }
    constexpr std::int64_t kParent = 121;
    // When 중학교 1학년 is missing from the exam tree, the folder goes to the top level at depth 1.
    const auto parent =
        db.Query("SELECT depth FROM categories WHERE cl_key = ? AND family = 'exam'", {kParent});
    const std::int64_t parentKey = parent.empty() ? 0 : kParent;
    const std::int64_t depth = parent.empty() ? 1 : AsInt(parent[0][0]) + 1;
    // One past the largest sibling block_order, so the folder sorts after the parent's other
    // children.
    const std::int64_t order =
        AsInt(db.Query("SELECT COALESCE(MAX(block_order), 0) + 1 FROM categories WHERE family = 'exam' AND "
                       "parent_key = ?",
                       {parentKey})
                  .at(0)
                  .at(0));
    const std::int64_t next =
        AsInt(db.Query("SELECT COALESCE(MAX(examtext_key), 0) + 1 FROM passages").at(0).at(0));
    // Keys follow the highest passage key but never start below kDemoFirstPassageKey.
    const std::int64_t first = std::max<std::int64_t>(kDemoFirstPassageKey, next);
    // When the last key would pass kPassageKeyLimit, nothing is written, neither the folder nor
    // the passages, and the caller marks the step done all the same.
    if (first + kDemoPassageFolderCount > kPassageKeyLimit) {
        return;
    }
    db.Exec(
        "INSERT INTO categories (cl_key, family, parent_key, cl_name, depth, block_order) VALUES (?, 'exam', "
        "?, ?, ?, ?)",
        {std::int64_t{kDemoPassageFolder}, parentKey, std::string("지문 모음"), depth, order});
    const QDateTime now = Clock::Now();
    // Each passage gets exam key 0, so none of them belongs to an exam.
    for (std::int64_t key = first; key < first + kDemoPassageFolderCount; ++key) {
        InsertDemoPassage(db, key, kDemoPassageFolder, 0, now);
    }
}

// What AddPassages and AddTwins need of a written exam; twins and passage stay 0 until a group or
// a passage claims the exam.
struct SeededExam {
    qint64 key = 0;
    QString difficulty;
    qint64 twins = 0;
    qint64 passage = 0;
};

class ContentSeeder {
public:
    // m_now is read once, so every date of one run is measured from the same instant.
    explicit ContentSeeder(Database& db) : m_db(db), m_now(Clock::Now()) {}

    // depth, top and order are keyed by folder key; the entry for 0 makes top-level folders depth
    // 1.
    void Run() {
        std::map<int, int> depth{{0, 0}};
        std::map<int, int> top;
        std::map<int, int> order;
        for (const ExamFolder& f : kExamFolders) {
            // A parent must come before its children in kExamFolders. A parent not yet seen reads
            // as depth 0 and top folder 0, which gives the child a wrong depth and the mid stage.
            depth[f.key] = depth[f.parent] + 1;
            top[f.key] = f.parent == 0 ? f.key : top[f.parent];
            // block_order counts siblings per parent in table order, from 1.
            AddFolder("exam", f.key, f.parent, QString::fromUtf8(f.name), depth[f.key], ++order[f.parent],
                      {});
        }
        // Exams are added only after all folders and in table order, so exam keys run
        // consecutively through the leaves: folder 103's eight exams take the first eight keys.
        for (const ExamFolder& f : kExamFolders) {
            if (f.exams > 0) {
                AddExams(f, StageOf(top[f.key]));
            }
        }
        AddOtherTree("linkexam", kLinkExamFolders);
        AddOtherTree("pat", kPatternFolders);
        AddOtherTree("examset", kExamSetFolders);
        AddOtherTree("studybook", kStudyBookFolders);
    }

private:
    void AddFolder(const char* family, int key, int parent, const QString& name, int depth, int order,
                   const OtherFolder& scope, std::array<int, 3> units = {0, 0, 0}) {
        // Exam and pat folders get an empty solution_id, every other family gets kSolution. Text
        // fields that are null are stored as empty strings.
        const bool stageScoped = std::string(family) != "exam" && std::string(family) != "pat";
        m_db.Exec(
            "INSERT INTO categories (cl_key, family, parent_key, cl_name, depth, block_order, munit_key, "
            "sunit_key, punit_key, outline, solution_id, stage_id, company_key, user_key, grade_id, "
            "revise_id, semester_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::int64_t{key}, std::string(family), std::int64_t{parent}, name.toStdString(),
             std::int64_t{depth}, std::int64_t{order}, std::int64_t{units[0]}, std::int64_t{units[1]},
             std::int64_t{units[2]}, std::string(scope.outline ? scope.outline : ""),
             std::string(stageScoped ? kSolution : ""), std::string(scope.stage ? scope.stage : ""),
             std::int64_t{std::string(family) == "examset" ? kCompany : 0},
             std::int64_t{std::string(family) == "examset" ? kDemoUserKey : 0},
             std::string(scope.grade ? scope.grade : ""), std::string(scope.revise ? scope.revise : ""),
             std::string(scope.semester ? scope.semester : "")});
    }

    template <size_t N> void AddOtherTree(const char* family, const OtherFolder (&folders)[N]) {
        std::map<int, int> depth{{0, 0}};
        std::map<int, int> order;
        std::map<int, std::array<int, 3>> units{{0, {0, 0, 0}}};
        for (const OtherFolder& f : folders) {
            depth[f.key] = depth[f.parent] + 1;
            // The unit tree's keys: major unit, minor unit, pattern group.
            const std::array<int, 3>& up = units[f.parent];
            // For 801, 802 and 803 this gives {0,0,0}, then {801,802,0}, then {801,802,803}. Depth
            // 2 starts a unit pair, and deeper folders inherit it and add their own key as the
            // pattern group. The keys are written only for pat folders.
            units[f.key] = depth[f.key] == 1   ? std::array<int, 3>{0, 0, 0}
                           : depth[f.key] == 2 ? std::array<int, 3>{f.parent, f.key, 0}
                                               : std::array<int, 3>{up[0], up[1], f.key};
            AddFolder(family, f.key, f.parent, QString::fromUtf8(f.name), depth[f.key], ++order[f.parent], f,
                      std::string(family) == "pat" ? units[f.key] : std::array<int, 3>{0, 0, 0});
        }
    }

    void AddExams(const ExamFolder& folder, const char* stage) {
        static const char* const kForms[] = {"개념 확인",   "기본 유형", "유형 연습",   "응용 문제",
                                             "교과서 변형", "기출 변형", "실력 다지기", "서술형 대비",
                                             "심화 문제",   "오답 노트"};
        const QString topic = Topic(folder.name);
        std::vector<SeededExam> exams;
        for (int i = 0; i < folder.exams; ++i) {
            const qint64 key = m_nextExam++;
            // Every random value of this exam comes from d, which is seeded with the exam key and
            // drawn in the order below.
            Dice d(static_cast<quint32>(key));
            const DemoProblem problem = MakeDemoProblem(folder.topic, d);
            const QString form = QString::fromUtf8(kForms[i % std::size(kForms)]);
            // After ten exams the names repeat with a round number: in folder 123, i = 10 gives
            // 소인수분해 개념 확인 2.
            const size_t round = i / std::size(kForms) + 1;
            const QString name = round == 1 ? QStringLiteral("%1 %2").arg(topic, form)
                                            : QStringLiteral("%1 %2 %3").arg(topic, form).arg(round);
            // Thresholds 20, 55 and 85 on a roll of 1 to 100 split it into d1, d2, d3 and d4 bands
            // of 20, 35, 30 and 15 values.
            const int roll = d.range(1, 100);
            const QString difficulty = roll <= 20   ? QStringLiteral("d1")
                                       : roll <= 55 ? QStringLiteral("d2")
                                       : roll <= 85 ? QStringLiteral("d3")
                                                    : QStringLiteral("d4");
            // Exactly one base type; the others are there or not.
            const int baseRoll = d.range(1, 100);
            // A roll up to 60 makes index 0 (obj_option) the base type, up to 85 index 1
            // (sbj_option), and above that index 2 (des_option). The base type gets D; each other
            // type gets Y when d.chance(30) holds, N otherwise.
            const int base = baseRoll <= 60 ? 0 : baseRoll <= 85 ? 1 : 2;
            QString options[3];
            for (int k = 0; k < 3; ++k) {
                options[k] = k == base      ? QStringLiteral("D")
                             : d.chance(30) ? QStringLiteral("Y")
                                            : QStringLiteral("N");
            }
            // An exam is recent, 0 to 27 days back, when d.chance(12) holds; otherwise it lies 35
            // to 720 days back.
            const int daysAgo = d.chance(12) ? d.range(0, 27) : d.range(35, 720);
            const QDateTime created = m_now.addDays(-daysAgo).addSecs(-d.range(0, 8 * 3600));
            // The key is 3000 plus the exam's offset from kDemoFirstExamKey, so every exam that
            // has a base lecture gets a different one.
            const qint64 baseLecture = d.chance(20) ? 3000 + (key - kDemoFirstExamKey) : 0;
            const int hint = d.chance(25) ? d.range(1, 2) : 0;
            const int detail = d.chance(20) ? d.range(1, 3) : 0;
            const char* activity = d.pick({"gyesan", "ihe", "chulon", "munje"});
            const char* level = d.pick({"-", "-", "hh", "hl", "mh", "mm", "ml", "lh", "ll"});
            const int maker = d.pick({kDemoUserKey, 7, 15});
            // An answer is written only for a type that is not N: obj_answer holds problem.answer
            // as text and sbj_answer the short answer. The problem itself goes into demo_problem
            // as compact JSON.
            m_db.Exec(
                "INSERT INTO exams (exam_key, exam_name, difficulty, obj_option, sbj_option, des_option, "
                "base_lecture, hint_lecture, detail_lecture, obj_answer, sbj_answer, create_datetime, "
                "activity_section_id, content_section_id, exam_level, stage_id, cl_key, make_user_key, "
                "demo_problem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {key, name.toStdString(), difficulty.toStdString(), options[0].toStdString(),
                 options[1].toStdString(), options[2].toStdString(), baseLecture, std::int64_t{hint},
                 std::int64_t{detail},
                 std::string(options[0] == QLatin1String("N") ? "" : std::to_string(problem.answer)),
                 options[1] == QLatin1String("N") ? std::string() : problem.shortAnswer.toStdString(),
                 created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(), std::string(activity),
                 std::string(folder.content), std::string(level), std::string(stage),
                 std::int64_t{folder.key}, std::int64_t{maker},
                 QJsonDocument(problem.toJson()).toJson(QJsonDocument::Compact).toStdString()});
            exams.push_back({key, difficulty, 0, 0});
        }
        // Both steps see only this folder's exams, so passages and twin groups never span folders.
        AddPassages(folder, exams);
        AddTwins(exams);
    }

    // Some neighbouring exams share a reading passage: every third passage
    // (the first one among them) three exams, the others two.
    void AddPassages(const ExamFolder& folder, std::vector<SeededExam>& exams) {
        // Starts at the fifth exam, then every ninth, and needs at least one exam after the start.
        // Folder 103's eight exams get one passage at i = 4; a folder of five exams gets none.
        for (size_t i = 4; i + 1 < exams.size(); i += 9) {
            const qint64 key = m_nextPassage++;
            InsertDemoPassage(m_db, key, folder.key, exams[i].key, m_now);
            // Three exams share the passage when its offset from kDemoFirstPassageKey is a
            // multiple of 3 and two exams follow i. The offset counts across folders, so the first
            // passage, at offset 0, goes to exams 4, 5 and 6 of folder 103.
            const size_t sharing = (key - kDemoFirstPassageKey) % 3 == 0 && i + 2 < exams.size() ? 3 : 2;
            for (size_t j = i; j < i + sharing; ++j) {
                m_db.Exec("UPDATE exams SET examtext_key = ? WHERE exam_key = ?", {key, exams[j].key});
                exams[j].passage = key;
            }
        }
    }

    // Now and then an exam is grouped with the next exams of its difficulty.
    void AddTwins(std::vector<SeededExam>& exams) {
        // Candidates start at the seventh exam, then every 13th; with 12 exams only i = 6 is
        // tried.
        for (size_t i = 6; i < exams.size(); i += 13) {
            std::vector<size_t> group{i};
            // Looks at most six exams ahead and takes up to two more of the same difficulty that
            // are not yet grouped. A group needs at least two members.
            for (size_t j = i + 1; j < exams.size() && j <= i + 6 && group.size() < 3; ++j) {
                if (exams[j].difficulty == exams[i].difficulty && exams[j].twins == 0) {
                    group.push_back(j);
                }
            }
            if (group.size() < 2 || exams[i].twins != 0) {
                continue;
            }
            // Twin keys start at 501 and run on across folders; every group is dated 30 days back.
            const qint64 twins = m_nextTwins++;
            m_db.Exec(
                "INSERT INTO twin_groups (twins_key, create_datetime) VALUES (?, ?)",
                {twins, m_now.addDays(-30).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString()});
            for (const size_t j : group) {
                m_db.Exec("UPDATE exams SET twins_key = ? WHERE exam_key = ?", {twins, exams[j].key});
                exams[j].twins = twins;
            }
        }
    }

    Database& m_db;
    QDateTime m_now;
    qint64 m_nextExam = kDemoFirstExamKey;
    qint64 m_nextPassage = kDemoFirstPassageKey;
    qint64 m_nextTwins = 501;
};

} // namespace

void SeedDemoContent(Database& db) {
    db.Transaction([&] {
        // The check, all the content and the mark commit together or not at all.
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-content'").empty()) {
            return;
        }
        ContentSeeder(db).Run();
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-content')");
    });
    // Runs in its own transaction after the content has committed, so the passage keys of the
    // collection follow those of the content's passages.
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-passage-folder'").empty()) {
            return;
        }
        AddPassageCollection(db);
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-passage-folder')");
    });
    // Runs last, after the exams and passages are in.
    SeedDemoLectures(db);
}

} // namespace devserver

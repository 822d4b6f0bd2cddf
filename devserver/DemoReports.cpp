/*
 * Fills content_reports with a fixed set of demo error reports, and report_comments for some of
 * them, once per database. Seed expands kQuotas into one planned (staff, status) entry per report
 * and shuffles the plan with a fixed-seed Dice, so every run gives the same order. It then walks
 * the plan from oldest to newest and derives each report's time, reporter, exam code and reported
 * kinds from its index. The demo user's newest reports in the plan are moved onto one shared exam
 * code. SeedDemoReports runs this in a transaction guarded by a seed_marks row, so a second call
 * finds the mark and adds nothing.
 */
#include "DemoReports.h"

#include "DemoProblems.h"
#include "Seed.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace devserver {

namespace {

// These are the report statuses, in the order of StaffQuota::counts. "writed" is the only status
// Seed treats as unprocessed, so a writed report gets no answer time or answer text.
constexpr const char* kStatuses[] = {"writed", "inprocess", "hold", "sendback", "complete"};

// How many reports each staff member has in each status (kStatuses' order).
struct StaffQuota {
    int user;
    std::array<int, 5> counts;
};
// The static_asserts below tie this table to Seed.h. The sum of all twenty counts (145 + 25 + 25 +
// 10 = 205) must equal kDemoReportCount. The demo user's first three counts (50 + 40 + 30) must
// equal kDemoOpenReportsOfDemoUser.
constexpr StaffQuota kQuotas[] = {
    {kDemoUserKey, {50, 40, 30, 10, 15}},
    {kDemoReportStaffKeys[0], {6, 5, 4, 5, 5}},
    {kDemoReportStaffKeys[1], {5, 5, 5, 5, 5}},
    {kDemoReportStaffKeys[2], {2, 2, 2, 2, 2}},
};

// Adds up every count of every quota at compile time, so a quota table that disagrees with
// kDemoReportCount fails to build.
constexpr int QuotaTotal() {
    int total = 0;
    for (const StaffQuota& q : kQuotas) {
        for (const int n : q.counts) {
            total += n;
        }
    }
    return total;
}
static_assert(QuotaTotal() == kDemoReportCount);
static_assert(kQuotas[0].counts[0] + kQuotas[0].counts[1] + kQuotas[0].counts[2] ==
              kDemoOpenReportsOfDemoUser);

// The service's users who report: numbered far from this server's users.
constexpr int kFirstReporterKey = 200001;
// Reporters are chosen by index. The shared-code reports use indices from 3 upward, so this list
// needs at least 3 + kDemoSharedReportCodeCount names.
constexpr const char* kReporterNames[] = {"김민준", "이서윤", "박지호", "최수아", "정예준", "강하린",
                                          "조도현", "윤지아", "장시우", "임서진", "한유준", "오채원",
                                          "서건우", "신다은", "권우진", "황소율", "안태민", "송지유"};
// Indexed by reporter % 3, or by n % 3 for the shared-code reports.
constexpr const char* kReporterTypes[] = {"학생", "선생님", "학부모"};

// The kinds reported together ("exerr.typerr": a problem error and a typo).
constexpr const char* kOptions[] = {
    "exerr.typerr", "anserr", "lecerr", "unierr.paterr", "diferr",        "exerr",  "typerr",
    "duerr",        "corerr", "etcerr", "anserr.exerr",  "lecerr.typerr", "paterr", "exerr.anserr.diferr"};

// Builds the body by looking up each dot-separated code of options in order, then adds a closing
// line and joins the lines with CRLF. For example, "anserr.exerr" gives two text lines followed by
// the closing line. An unknown code makes map::at throw std::out_of_range; every code used in
// kOptions has an entry here.
QString ReportText(const QString& options) {
    static const std::map<QString, QString> kTexts = {
        {QStringLiteral("lecerr"), QStringLiteral("강의 영상이 중간에 멈추고 소리가 나오지 않습니다.")},
        {QStringLiteral("exerr"), QStringLiteral("문제의 조건이 그림과 맞지 않습니다.")},
        {QStringLiteral("anserr"), QStringLiteral("정답이 3번이 아니라 4번인 것 같습니다.")},
        {QStringLiteral("typerr"), QStringLiteral("해설 두 번째 줄에 오타가 있습니다.")},
        {QStringLiteral("unierr"), QStringLiteral("이 문항은 다른 단원에 들어가야 할 것 같습니다.")},
        {QStringLiteral("paterr"), QStringLiteral("유형 분류가 잘못된 것 같습니다.")},
        {QStringLiteral("diferr"), QStringLiteral("표시된 난이도보다 훨씬 어렵습니다.")},
        {QStringLiteral("duerr"), QStringLiteral("같은 문제가 앞에 한 번 더 나옵니다.")},
        {QStringLiteral("corerr"), QStringLiteral("현재 교육과정에서 빠진 내용입니다.")},
        {QStringLiteral("etcerr"), QStringLiteral("문제 그림이 흐리게 보입니다.")},
    };
    QStringList lines;
    for (const QString& code : options.split(QLatin1Char('.'))) {
        lines << kTexts.at(code);
    }
    lines << QStringLiteral("확인 부탁드립니다.");
    return lines.join(QStringLiteral("\r\n"));
}

// The staff's answer as the report dialog sends it: lines joined with the
// six characters "#13#10".
QString Answer(const QString& status) {
    if (status == QLatin1String("inprocess")) {
        return QStringLiteral("신고해 주셔서 감사합니다.#13#10담당자가 확인하고 있습니다.");
    }
    if (status == QLatin1String("hold")) {
        return QStringLiteral("추가 확인이 필요하여 처리를 보류합니다.");
    }
    if (status == QLatin1String("sendback")) {
        return QStringLiteral("확인해 보았으나 오류가 아닙니다.#13#10풀이를 다시 한번 확인해 주세요.");
    }
    // Reached for complete. writed would also land here, but Seed only asks for an answer on
    // processed reports.
    return QStringLiteral("해당 오류로 인해 불편을 드려 죄송합니다.#13#10수정을 완료했습니다.");
}

// Reporter lines fill the even comment positions and staff lines the odd ones. Seed takes the
// modulus from kStaffComments' size for both arrays, which works because each array has three
// entries.
constexpr const char* kReporterComments[] = {"언제쯤 수정될까요?", "답변 감사합니다.",
                                             "같은 오류가 다른 문항에도 있습니다."};
constexpr const char* kStaffComments[] = {"확인 중입니다. 조금만 기다려 주세요.",
                                          "수정본을 다음 주에 반영합니다.", "알려 주셔서 감사합니다."};

// Timestamps are stored as text in this fixed format, in the QDateTime's own time.
std::string Stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

// One slot of the plan. The slot's position after the shuffle decides the report's age.
struct PlannedReport {
    int staff = 0;
    QString status;
};

void Seed(Database& db) {
    const QDateTime now = Clock::Now();
    // Marks each quota's user as report staff and keeps their name for staff comments. A user
    // missing from users gets an empty name instead of an error.
    std::map<int, std::string> staffNames;
    for (const StaffQuota& q : kQuotas) {
        db.Exec("UPDATE users SET report_staff = 1 WHERE user_key = ?", {std::int64_t{q.user}});
        const auto rows = db.Query("SELECT user_name FROM users WHERE user_key = ?", {std::int64_t{q.user}});
        staffNames[q.user] = rows.empty() ? std::string() : AsText(rows[0][0]);
    }

    // Before the shuffle, the entries are grouped by staff member and then by status.
    std::vector<PlannedReport> plan;
    for (const StaffQuota& q : kQuotas) {
        for (size_t s = 0; s < std::size(kStatuses); ++s) {
            for (int n = 0; n < q.counts[s]; ++n) {
                plan.push_back({q.user, QString::fromLatin1(kStatuses[s])});
            }
        }
    }
    // The fixed seed makes the shuffle, and so every derived field, identical on each run.
    Dice dice(20240301);
    // Fisher–Yates from the back: slot i swaps with a slot picked from 0..i. This relies on the
    // plan being non-empty; its size is kDemoReportCount.
    for (size_t i = plan.size() - 1; i > 0; --i) {
        std::swap(plan[i], plan[static_cast<size_t>(dice.range(0, static_cast<int>(i)))]);
    }

    // The demo user's four latest reports are about one link exam.
    std::vector<size_t> shared;
    // Scans from the end of the plan, where the newest reports are. shared[0] is therefore the
    // demo user's newest report.
    for (size_t r = plan.size(); r-- > 0 && shared.size() < kDemoSharedReportCodeCount;) {
        if (plan[r].staff == kDemoUserKey) {
            shared.push_back(r);
        }
    }

    const int total = static_cast<int>(plan.size());
    for (int r = 0; r < total; ++r) {
        const PlannedReport& p = plan[static_cast<size_t>(r)];
        // Oldest first, three years back; most of them lately.
        const double age = static_cast<double>(total - 1 - r) / total;
        // Squaring the age crowds reports toward today. With 205 reports, r = 0 gives age 204/205
        // and about 1084 days back. r = 102 gives age 102/205 and 271 days. The last report lands
        // on today.
        const int days = static_cast<int>(age * age * 1095);
        // The hour runs from 8 to 21 and the minutes and seconds vary with r. The min keeps
        // today's reports from being dated in the future.
        const QDateTime written = std::min(
            QDateTime(now.date().addDays(-days), QTime(8 + r % 14, (r * 17) % 60, (r * 7) % 60)), now);
        const auto sharedAt = std::find(shared.begin(), shared.end(), static_cast<size_t>(r));
        // Steps through the 18 names five at a time.
        int reporter = (r * 5) % static_cast<int>(std::size(kReporterNames));
        // The code is N followed by the exam key zero-padded to 8 digits, spread over 573 keys.
        // For example, r = 2 gives kDemoFirstLinkExamKey + 74.
        QString code =
            QStringLiteral("N%1").arg(kDemoFirstLinkExamKey + (r * 37) % 573, 8, 10, QLatin1Char('0'));
        // If an ordinary report would land on the shared code, it is moved to the second key
        // instead, keeping the shared code for the chosen reports.
        if (code == QLatin1String(kDemoSharedReportCode)) {
            code = QStringLiteral("N%1").arg(kDemoFirstLinkExamKey + 1, 8, 10, QLatin1Char('0'));
        }
        int type = reporter % 3;
        if (sharedAt != shared.end()) {
            const int n = static_cast<int>(sharedAt - shared.begin());
            code = QString::fromLatin1(kDemoSharedReportCode);
            reporter = 3 + n; // four reporters, of every kind
            type = n % 3;
        }
        // The option sets cycle with r, so they are used about evenly.
        const QString options = QString::fromLatin1(kOptions[static_cast<size_t>(r) % std::size(kOptions)]);
        // Unprocessed reports store empty strings for the answer time and the answer text.
        const bool processed = p.status != QLatin1String("writed");
        // The answer comes 1 to 5 days plus 0 to 2 hours after the report was written, capped at
        // now.
        const QDateTime answered = std::min(written.addDays(1 + r % 5).addSecs(3600 * (r % 3)), now);
        db.Exec("INSERT INTO content_reports (cs_type, solution_id, company_key, write_user_key, "
                "write_user_type, "
                "write_user_name, cs_datetime, cs_code, cs_options, cs_content, cs_status, proc_user_key, "
                "proc_datetime, proc_content) VALUES ('exam', 'kovix', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {std::int64_t{kFirstReporterKey + reporter}, std::string(kReporterTypes[type]),
                 std::string(kReporterNames[reporter]), Stamp(written), code.toStdString(),
                 options.toStdString(), ReportText(options).toStdString(), p.status.toStdString(),
                 std::int64_t{p.staff}, processed ? Stamp(answered) : std::string(),
                 processed ? Answer(p.status).toStdString() : std::string()});
        // The new report's key becomes cs_key of its comments.
        const qint64 key = db.LastInsertId();

        // Every ninth report has a talk of two to four comments, the
        // reporter's first.
        if (r % 9 != 0) {
            continue;
        }
        // r = 0 gives 2 comments, r = 9 gives 3, r = 18 gives 4, and then the cycle repeats.
        const int comments = 2 + (r / 9) % 3;
        for (int c = 0; c < comments; ++c) {
            // Comments alternate between the reporter and the staff member processing the report.
            // They come three hours apart, each capped at now.
            const bool staff = c % 2 == 1;
            const auto& texts = staff ? kStaffComments : kReporterComments;
            db.Exec("INSERT INTO report_comments (cs_key, user_key, user_name, comment_datetime, "
                    "comment_content) "
                    "VALUES (?, ?, ?, ?, ?)",
                    {std::int64_t{key}, std::int64_t{staff ? p.staff : kFirstReporterKey + reporter},
                     staff ? staffNames[p.staff] : std::string(kReporterNames[reporter]),
                     Stamp(std::min(written.addSecs(3 * 3600 * (c + 1)), now)),
                     std::string(texts[static_cast<size_t>(c / 2 + r) % std::size(kStaffComments)])});
        }
    }
}

} // namespace

// The mark check, the seeding and the mark insert all happen in one transaction, so the mark goes
// in together with the rows it guards.
void SeedDemoReports(Database& db) {
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-reports'").empty()) {
            return;
        }
        Seed(db);
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-reports')");
    });
}

} // namespace devserver

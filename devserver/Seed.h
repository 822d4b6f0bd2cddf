#pragma once

#include "Database.h"

#include <string>

namespace devserver {

inline constexpr char kDemoUserId[] = "mgr";
inline constexpr char kDemoPassword[] = "numira-demo";
inline constexpr char kDemoUserName[] = "김수진";
inline constexpr int kDemoUserKey = 12;
// The version the demo server announces for the manager and every tool: the
// version of this build, so that the demo starts without an update.
inline constexpr char kDemoVersion[] = NUMIRA_VERSION;

// Landmarks of the demo content, for tests and demonstrations.
// Exams are numbered from here on, in the order of their folders.
inline constexpr int kDemoFirstExamKey = 1204001;
// Passages are numbered from here on; this first one is shared by three
// exams (every third passage of the curriculum is, the others by two).
inline constexpr int kDemoFirstPassageKey = 30001;
// 중학교 1학년 › 지문 모음: passages only, more than one page of them.
inline constexpr int kDemoPassageFolder = 136;
inline constexpr int kDemoPassageFolderCount = 64;
// The demo user's local store (--local-store): passages and exams that exist
// only on the computer, numbered far from the server's, each in the range of
// its kind. The first local exam uses the first local passage.
inline constexpr int kDemoFirstLocalPassageKey = 900001;
inline constexpr int kDemoLocalPassageCount = 5;
inline constexpr int kDemoFirstLocalExamKey = 9100001;
inline constexpr int kDemoLocalExamCount = 3;
// 중학교 1학년 › 1. 수와 연산 › 소인수분해: more exams than two pages hold.
inline constexpr int kDemoManyExamsFolder = 123;
inline constexpr int kDemoManyExamsCount = 135;
// 중학교 3학년 › 4. 이차함수 › 이차함수의 활용: a leaf without exams.
inline constexpr int kDemoEmptyFolder = 172;
// 중학교 1학년 › 1. 수와 연산: holds subfolders only.
inline constexpr int kDemoInnerFolder = 122;

// Link exams and patterns.
// 중학교 1학년 1학기 › 1. 소인수분해 › 소인수분해 기본: a few link exams
// under the patterns of one unit.
inline constexpr int kDemoLinkExamFolder = 731;
// 중학교 1학년 1학기 › 종합 문제은행: exactly kDemoLinkExamBenchCount link exams.
inline constexpr int kDemoLinkExamBenchFolder = 735;
inline constexpr int kDemoLinkExamBenchCount = 300;
// 중학교 1학년 1학기 › 유형별 총정리: link exams under more patterns than
// the pattern card slots hold, two per pattern.
inline constexpr int kDemoLinkExamManyPatternsFolder = 736;
inline constexpr int kDemoLinkExamManyPatternsCount = 55;
// A link-exam folder with subfolders and no link exams of its own.
inline constexpr int kDemoLinkExamInnerFolder = 711;
// Link exams are numbered from here on; their code is "N" and the key in
// eight digits (N00010001).
inline constexpr int kDemoFirstLinkExamKey = 10001;
// 2022 › 중1 › 1학기 › Ⅰ. 소인수분해 › 1. 소인수분해 › 유형 01 거듭제곱: a
// unit (major, minor unit, pattern group) with patterns whose link exams lie
// in kDemoLinkExamFolder.
inline constexpr int kDemoPatternMunit = 801;
inline constexpr int kDemoPatternSunit = 802;
inline constexpr int kDemoPatternPunit = 803;
// Link exams of kDemoLinkExamFolder not yet published to the school service
// (vx_lecture_key 0): one whose exam has a board lecture (its .ryx file is
// served by the file area, like the exam's packages), one whose exam has
// none.
inline constexpr int kDemoSyncLinkExamWithLecture = 10058;
inline constexpr int kDemoSyncLinkExamWithoutLecture = 10040;
// Two patterns of that unit with link exams: one with a leader for every
// difficulty, one with none.
inline constexpr int kDemoPatternWithLeaders = 4;
inline constexpr int kDemoPatternWithoutLeaders = 5;

// Lectures. Codes are "L" and the key in six digits (L003021); the lecture
// screen searches them without the "L".
// Demo users who make lectures besides the demo user (who makes them too).
// Every demo user logs in with kDemoPassword.
inline constexpr int kDemoMakerKeys[] = {7, 15, 31, 32};
// 중학교 1학년 › 1. 수와 연산 › 최대공약수와 최소공배수: lectures of every
// kind (video, recorded, image) for exams and concepts, in every status
// (active, created, request, "-", inactive), by every demo maker; one page.
inline constexpr int kDemoLectureMixFolder = 124;
// 중학교 1학년 › 1. 수와 연산 › 정수와 유리수의 계산: exactly
// kDemoManyLecturesCount lectures, two pages of the lecture screen.
inline constexpr int kDemoManyLecturesFolder = 126;
inline constexpr int kDemoManyLecturesCount = 60;
// 중학교 1학년 › 강의 모음: exactly kDemoLectureBenchCount lectures (twenty
// pages of the lecture screen) of the middle school's exams and of the demo
// concepts, of every kind and status, by every demo maker; no exams of its
// own.
inline constexpr int kDemoLectureBenchFolder = 137;
inline constexpr int kDemoLectureBenchCount = 1000;
// 고등 수학 › 수학Ⅰ › 1. 지수함수와 로그함수 › 지수와 로그: exams but no lecture.
inline constexpr int kDemoNoLecturesFolder = 191;
// The demo user's production list: lectures requested of it, numbered from
// here on. kDemoProductionThisYearCount were requested this year (between
// 1 January and today, by the server's clock), kDemoProductionLastYearCount
// last year and kDemoProductionEarlierCount the year before; in the statuses
// request, created, active and "-", recorded ones among the requested.
inline constexpr int kDemoFirstProductionLectureKey = 5001;
inline constexpr int kDemoProductionThisYearCount = 150;
inline constexpr int kDemoProductionLastYearCount = 40;
inline constexpr int kDemoProductionEarlierCount = 20;
// Requested recorded lectures of this year whose recording is finished on
// the demo user's computer (--local-store): the recording tool's package
// "B<key in 9 digits>.ryx" (exam) or "A<key in 9 digits>.ryx" (concept) and
// its ".dat" (line 1 the lecture name, line 3 the playing time in seconds)
// in the user's lecture upload folder "<roaming>/quillfen/numira/1/<user
// key>/lecture/upload". The zero-seconds one's .dat says 0 seconds: no
// upload is offered for it.
inline constexpr int kDemoFinishedExamRecording = 5001;
inline constexpr int kDemoFinishedExamRecordingSeconds = 192;
inline constexpr int kDemoFinishedConceptRecording = 5002;
inline constexpr int kDemoFinishedConceptRecordingSeconds = 75;
inline constexpr int kDemoZeroSecondsRecording = 5003; // a concept lecture
inline constexpr int kDemoRecordingCount = 3;          // the three above
// A requested recorded exam lecture of this year still to be recorded:
// nothing of it in the upload folder.
inline constexpr int kDemoUnrecordedLecture = 5004;

// Content error reports. Staff who process them besides the demo user.
inline constexpr int kDemoReportStaffKeys[] = {21, 22, 23};
// Every report; each staff member has reports in every status.
inline constexpr int kDemoReportCount = 205;
// The demo user has exactly this many open reports (writed, inprocess,
// hold: the "처리할 CS" list), three pages of the report screen.
inline constexpr int kDemoOpenReportsOfDemoUser = 120;
// Reports of several reporters (of different kinds) about one link exam,
// all processed by the demo user.
inline constexpr char kDemoSharedReportCode[] = "N00010023";
inline constexpr int kDemoSharedReportCodeCount = 4;
// A report with comments of its reporter and of the staff.
inline constexpr int kDemoCommentedReport = 1;

// Concepts (개념). They lie in folders of the exam tree; their pictures
// ("<key>-zoom-concept.png", "<key>-print-concept.png", "...2.png" for
// page 2) and packages ("<key>-concept.zip", "<key>-print.zip") are drawn on
// their first request.
// The concepts the demo lectures are about: kDemoConceptCount of them from
// this key on, three in kDemoLectureMixFolder, three in
// kDemoManyLecturesFolder and one in each of six topic folders of the middle
// and high school.
inline constexpr int kDemoFirstConceptKey = 7001;
inline constexpr int kDemoConceptCount = 12;
// "개념": the top folder of the concept folders (초등 개념, 중학 개념, 고등
// 개념, each with folders by grade and unit below, and 개념 모음).
inline constexpr int kDemoConceptFolder = 1001;
// 개념 › 개념 모음: exactly kDemoConceptBenchCount concepts with one to three
// pages, spread evenly over the eight combinations of the three lectures
// (basic, detailed, summary: each there or not).
inline constexpr int kDemoConceptBenchFolder = 1014;
inline constexpr int kDemoConceptBenchCount = 200;
// 개념 › 중학 개념 › 중1 › 1. 소인수분해: one concept more than a page holds.
inline constexpr int kDemoConceptTwoPageFolder = 1007;
inline constexpr int kDemoConceptTwoPageCount = 51;
// 개념 › 중학 개념 › 중1 › 3. 일차방정식: a concept folder without concepts.
inline constexpr int kDemoConceptEmptyFolder = 1009;
// Units of the unit tree (revision 2015, 중1, 1학기: Ⅱ. 정수와 유리수 › 1.
// 정수와 유리수 › ...) with concepts linked to them. "유형 02 수직선과
// 절댓값" has more linked concepts than the matching screen shows (the first
// concepts of kDemoConceptBenchFolder, in order) ...
inline constexpr int kDemoUnitManyConceptsMunit = 1101;
inline constexpr int kDemoUnitManyConceptsSunit = 1102;
inline constexpr int kDemoUnitManyConceptsPunit = 1104;
inline constexpr int kDemoUnitManyConceptsCount = 55;
// ... and "유형 01 정수와 유리수의 뜻" a few (the first concepts of
// kDemoConceptTwoPageFolder, in order).
inline constexpr int kDemoUnitFewConceptsMunit = 1101;
inline constexpr int kDemoUnitFewConceptsSunit = 1102;
inline constexpr int kDemoUnitFewConceptsPunit = 1103;
inline constexpr int kDemoUnitFewConceptsCount = 4;
// The demo user's local concepts (--local-store): "local_concept/ck-<N>/"
// with "<N>.dat", "<N>-concept.zip", "<N>-print-concept.png" and
// "<N>-zoom-concept.png"; numbered far from the server's concepts.
inline constexpr int kDemoFirstLocalConceptKey = 950001;
inline constexpr int kDemoLocalConceptCount = 4;
// The local concept with two pages ("...-zoom-concept2.png" too).
inline constexpr int kDemoLocalTwoPageConcept = 950002;

// Adds the demo content that is not there yet (rows in the database, files
// in the file area below filesDir); running it again changes nothing.
void SeedDemo(Database& db, const std::string& filesDir);

} // namespace devserver

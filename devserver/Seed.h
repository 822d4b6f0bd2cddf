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
// Demo concepts whose packages the file area has (the concepts themselves
// come with their screen).
inline constexpr int kDemoFirstConceptKey = 7001;
inline constexpr int kDemoConceptCount = 12;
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

// Adds the demo content that is not there yet (rows in the database, files
// in the file area below filesDir); running it again changes nothing.
void SeedDemo(Database& db, const std::string& filesDir);

} // namespace devserver

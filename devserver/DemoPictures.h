#pragma once

#include "DemoProblems.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace devserver {

// The sizes of the drawn previews: card pictures fit the exam card
// (330 × 320), zoom pictures are twice as large.
inline constexpr QSize kExamCardPictureSize{310, 200};
inline constexpr QSize kExamZoomPictureSize{620, 400};
inline constexpr QSize kPassageCardPictureSize{310, 200};
// The exam card shows a passage's zoom picture at 80 percent.
inline constexpr QSize kPassageZoomPictureSize{380, 250};

struct ExamPicture {
    qint32 key = 0;
    QString answerKind; // "obj", "sbj" or "des"
    QString name;
    QString difficulty; // "d1" ... "d4"
    DemoProblem problem;
};

// An exam preview as a PNG: a white page with a header line (key, answer
// kind, difficulty), the exam's name, the problem text and, by answer kind,
// five numbered choices, an answer box or a lined answer area. zoom picks
// the larger size. Text is drawn only while a QGuiApplication exists;
// without one the page keeps its layout with gray bars in place of text.
QByteArray DrawExamPicture(const ExamPicture& exam, bool zoom);

// A passage preview as a PNG: header line with the passage key, then its
// paragraphs. imageKind "zoom" gives the larger size, anything else the card
// size.
QByteArray DrawPassagePicture(qint32 key, const QStringList& paragraphs, const QString& imageKind);

// A concept page: the screen picture ("zoom", shown by the concept card at
// 65 percent and at its own size in the preview) and the print picture.
inline constexpr QSize kConceptZoomPictureSize{480, 320};
inline constexpr QSize kConceptPrintPictureSize{420, 594};
struct ConceptPage {
    qint32 key = 0;
    QString name;
    int page = 1;
    int pages = 1;
    bool print = false;
};
// A white page with a header (the concept's key and "page / pages"), the
// concept's name in large type and a few lines about it.
QByteArray DrawConceptPicture(const ConceptPage& concept_);

// One page of a demo lecture: a chalkboard (board lectures) or a white page
// with a header (picture lectures), with the lecture's title and lines.
inline constexpr QSize kLecturePageSize{640, 400};
struct LecturePage {
    qint32 key = 0;
    int page = 1;
    int pages = 1;
    bool board = true;
    QString title;
    QStringList lines;
};
QByteArray DrawLecturePage(const LecturePage& lecture);

} // namespace devserver

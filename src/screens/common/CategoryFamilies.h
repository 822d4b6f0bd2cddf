#pragma once

// The folder families: where each kind of content keeps its folder tree on
// the server and how the folder requests of that family are made.

#include "model/Records.h"

#include <QString>

#include <functional>

// One request of a folder action: its parameter text and mode.
struct TCategoryRequest {
    QString params;
    QString mode = QStringLiteral("form");
};

// The common in-place folder requests, which most families send as they are.
// Create: pParentId, pText, pDepth (the parent's depth + 1).
TCategoryRequest CommonCreateRequest(const TCategoryInfo& parent, const QString& name);
// Rename: pId, pText.
TCategoryRequest CommonRenameRequest(const TCategoryInfo& folder, const QString& name);
// Delete: pId.
TCategoryRequest CommonDeleteRequest(const TCategoryInfo& folder);

// The folder addresses of one content family and how its requests are made.
struct TCategoryFamily {
    QString listPath;
    QString createPath;
    QString editPath;
    QString deletePath;
    // Where content is moved into a folder ({"clKey": key, "<array>": keys});
    // empty where the family moves its content some other way.
    QString movePath;
    QString moveArrayName;
    // Appends the family's extra parameters to a list request (none if empty).
    std::function<QString(const QString& params)> listExtras;
    // The in-place folder requests.
    std::function<TCategoryRequest(const TCategoryInfo& parent, const QString& name)> createRequest =
        CommonCreateRequest;
    std::function<TCategoryRequest(const TCategoryInfo& folder, const QString& name)> renameRequest =
        CommonRenameRequest;
    std::function<TCategoryRequest(const TCategoryInfo& folder)> deleteRequest = CommonDeleteRequest;
};

// The exam family: exams, passages, concepts and lectures share its folders.
// Its move address is the exams' (the passage screen uses it too); the
// concept screen moves through an address of its own.
TCategoryFamily ExamCategoryFamily();
// The link exam family: folders per service and school stage.
TCategoryFamily LinkExamCategoryFamily(const QString& solutionId, const QString& stageId);
// The pattern family: curriculum units per grade, revision and semester.
// Patterns are moved by their units, not by a folder key: no move address.
TCategoryFamily PatCategoryFamily(const QString& gradeId, const QString& reviseId, const QString& semesterId);
// The exam set family: folders per service, organisation and stage.
TCategoryFamily ExamSetCategoryFamily(const QString& solutionId, qint32 companyKey, const QString& stageId,
                                      qint32 userKey);
// The study book family: folders per stage.
TCategoryFamily StudyBookCategoryFamily(const QString& solutionId, const QString& stageId);

// The roots of the exam set and study book trees, by school stage.
QString ExamSetRootName(const QString& stageId);
QString StudyBookRootName(const QString& stageId);

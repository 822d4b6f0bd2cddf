/*
 * Builds, for each content family, the folder addresses and request makers that a category tree
 * uses. Each family starts from Addresses, which joins a base folder with that family's list and
 * create names and the shared edit and delete names. MovesBy then adds a move address where the
 * family has one. Families whose server needs scope values capture them by value in lambdas. These
 * lambdas either append to the list parameters or replace the create, rename or delete request.
 * Every other request keeps the common makers defaulted in TCategoryFamily.
 */
#include "screens/common/CategoryFamilies.h"

#include "model/CodeTables.h"
#include "model/OrderedJson.h"
#include "net/Params.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString kExamFolders = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kLinkExamFolders = u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;
const QString kPatFolders = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;
const QString kExamSetFolders = u"/application/ruzozuvaz_member/contents_manage/examset_manage/examset_manage/"_s;
const QString kStudyBookFolders = u"/application/ruzozuvaz_member/study_contents/studybook/studybook_manage/"_s;

// Every request built in this file goes through here with the form mode, except the pattern
// family's create.
TCategoryRequest FormRequest(QString params) { return {std::move(params), u"form"_s}; }

// A family's folder addresses; rename and delete have the same names in
// every family.
TCategoryFamily Addresses(const QString& folder, const QString& list, const QString& create) {
    TCategoryFamily family;
    family.listPath = folder + list;
    family.createPath = folder + create;
    family.editPath = folder + u"editCategItem.json"_s;
    family.deletePath = folder + u"deleteCategItem.json"_s;
    return family;
}

// Only families that move content by folder key call this. A family built without it keeps an
// empty movePath and moveArrayName, as the pattern family does.
void MovesBy(TCategoryFamily& family, const QString& folder, const QString& move, const QString& arrayName) {
    family.movePath = folder + move;
    family.moveArrayName = arrayName;
}

} // namespace

// Each Add call takes the text built so far, giving pParentId, pText, pDepth in that order. For
// example, a child of a depth-2 folder with key 40 is sent pParentId 40 and pDepth 3.
TCategoryRequest CommonCreateRequest(const TCategoryInfo& parent, const QString& name) {
    QString params = AddIntParam(u"pParentId"_s, parent.cl_key, QString());
    params = AddStrParam(u"pText"_s, name, params);
    return FormRequest(AddIntParam(u"pDepth"_s, parent.depth + 1, params));
}

// The inner call runs first, so pId is added before pText.
TCategoryRequest CommonRenameRequest(const TCategoryInfo& folder, const QString& name) {
    return FormRequest(AddStrParam(u"pText"_s, name, AddIntParam(u"pId"_s, folder.cl_key, QString())));
}

TCategoryRequest CommonDeleteRequest(const TCategoryInfo& folder) {
    return FormRequest(AddIntParam(u"pId"_s, folder.cl_key, QString()));
}

TCategoryFamily ExamCategoryFamily() {
    TCategoryFamily family = Addresses(kExamFolders, u"categChildList.json"_s, u"createCategItem.json"_s);
    MovesBy(family, kExamFolders, u"moveExamCateg.json"_s, u"examArray"_s);
    return family;
}

// Rename and delete stay the common requests; only listing and creation carry this family's scope.
TCategoryFamily LinkExamCategoryFamily(const QString& solutionId, const QString& stageId) {
    TCategoryFamily family = Addresses(kLinkExamFolders, u"getHOCategChildList.json"_s, u"createCategItem.json"_s);
    MovesBy(family, kLinkExamFolders, u"moveLinkExamCateg.json"_s, u"linkExamArray"_s);
    // The scope lambda copies both ids. Both listExtras and createRequest use it, so list and
    // create requests carry the same pSolutionId and pStageId.
    const auto scope = [solutionId, stageId](const QString& params) {
        return AddStrParam(u"pStageId"_s, stageId, AddStrParam(u"pSolutionId"_s, solutionId, params));
    };
    family.listExtras = scope;
    family.createRequest = [scope](const TCategoryInfo& parent, const QString& name) {
        // Only the params of the common create are reused, with the scope appended after them;
        // FormRequest sets the mode again.
        return FormRequest(scope(CommonCreateRequest(parent, name).params));
    };
    return family;
}

// The curriculum ids are captured by value, so the family keeps them after the caller's strings
// go. Create sends a JSON body instead of form parameters. Rename and delete address the folder by
// pClKey.
TCategoryFamily PatCategoryFamily(const QString& gradeId, const QString& reviseId, const QString& semesterId) {
    TCategoryFamily family = Addresses(kPatFolders, u"categChildList.json"_s, u"createCategItem.json"_s);
    family.listExtras = [=](const QString& params) {
        return AddStrParam(u"pSemesterId"_s, semesterId,
                           AddStrParam(u"pReviseId"_s, reviseId, AddStrParam(u"pGradeId"_s, gradeId, params)));
    };
    family.createRequest = [=](const TCategoryInfo& parent, const QString& name) {
        // The body pairs the curriculum ids with the parent's key and the new name; no depth is
        // sent.
        const TOrderedJson body = TOrderedJson::Object({{u"grade_id"_s, gradeId},
                                                        {u"revise_id"_s, reviseId},
                                                        {u"semester_id"_s, semesterId},
                                                        {u"cl_key"_s, parent.cl_key},
                                                        {u"cl_name"_s, name}});
        return TCategoryRequest{body.ToText(), u"json"_s};
    };
    // The same as the common rename except that the key is sent as pClKey, not pId.
    family.renameRequest = [](const TCategoryInfo& folder, const QString& name) {
        return FormRequest(AddStrParam(u"pText"_s, name, AddIntParam(u"pClKey"_s, folder.cl_key, QString())));
    };
    // Deletion also sends the folder's three unit keys. A folder created in place in the tree gets
    // these keys from the create reply.
    family.deleteRequest = [](const TCategoryInfo& folder) {
        QString params = AddIntParam(u"pClKey"_s, folder.cl_key, QString());
        params = AddIntParam(u"pMunitKey"_s, folder.munit_key, params);
        params = AddIntParam(u"pSunitKey"_s, folder.sunit_key, params);
        return FormRequest(AddIntParam(u"pPunitKey"_s, folder.punit_key, params));
    };
    return family;
}

// Create here is rebuilt field by field rather than from the common request. It sends the whole
// scope plus pUserKey and a fixed pOrder of 0.
TCategoryFamily ExamSetCategoryFamily(const QString& solutionId, qint32 companyKey, const QString& stageId,
                                      qint32 userKey) {
    // This family's list and create names differ from the shared ones; rename and delete still use
    // the names Addresses gives every family.
    TCategoryFamily family = Addresses(kExamSetFolders, u"categHOChildList.json"_s, u"createHOCategItem.json"_s);
    MovesBy(family, kExamSetFolders, u"moveExamSetCateg.json"_s, u"examSetArray"_s);
    family.listExtras = [=](const QString& params) {
        return AddStrParam(u"pStageId"_s, stageId,
                           AddIntParam(u"pCompanyKey"_s, companyKey, AddStrParam(u"pSolutionId"_s, solutionId, params)));
    };
    family.createRequest = [=](const TCategoryInfo& parent, const QString& name) {
        QString params = AddStrParam(u"pSolutionId"_s, solutionId, QString());
        params = AddIntParam(u"pParentId"_s, parent.cl_key, params);
        params = AddStrParam(u"pText"_s, name, params);
        params = AddIntParam(u"pDepth"_s, parent.depth + 1, params);
        params = AddIntParam(u"pCompanyKey"_s, companyKey, params);
        params = AddStrParam(u"pStageId"_s, stageId, params);
        params = AddIntParam(u"pUserKey"_s, userKey, params);
        return FormRequest(AddIntParam(u"pOrder"_s, 0, params));
    };
    return family;
}

TCategoryFamily StudyBookCategoryFamily(const QString& solutionId, const QString& stageId) {
    // The list request carries only the stage. Create also carries the solution id.
    TCategoryFamily family = Addresses(kStudyBookFolders, u"categChildList.json"_s, u"createCategItem.json"_s);
    MovesBy(family, kStudyBookFolders, u"moveStudyBookCateg.json"_s, u"studyArray"_s);
    family.listExtras = [=](const QString& params) { return AddStrParam(u"pStageId"_s, stageId, params); };
    // The common create parameters come first, then pOrder 0 and the scope.
    family.createRequest = [=](const TCategoryInfo& parent, const QString& name) {
        QString params = CommonCreateRequest(parent, name).params;
        params = AddIntParam(u"pOrder"_s, 0, params);
        params = AddStrParam(u"pSolutionId"_s, solutionId, params);
        return FormRequest(AddStrParam(u"pStageId"_s, stageId, params));
    };
    return family;
}

// Any stage other than elem or mid, an empty one included, gets the third root name.
QString ExamSetRootName(const QString& stageId) {
    if (stageId == "elem"_L1) {
        return u"초등부"_s;
    }
    if (stageId == "mid"_L1) {
        return u"중등부"_s;
    }
    return u"고등부"_s;
}

// The root name is the stage's school level name followed by a fixed suffix.
QString StudyBookRootName(const QString& stageId) { return u"%1 교재목록"_s.arg(SchoolLevelName(stageId)); }

#pragma once

#include "screens/common/ChoiceButtons.h"
#include "screens/common/SideColumn.h"
#include "screens/lectures/FrameLectureMakeUser.h"
#include "screens/lectures/LectureList.h"

#include <memory>

// The maker's production screen ("강의제작"): the lectures whose production
// was requested of the signed-in user in one calendar year (this year or
// one of the two before), a hundred rows a page turned by the arrows, the
// numbers of them by status, and the user's own maker card. A requested
// recording finished on this computer (its information file in the user's
// lecture upload folder names a playing time) is offered for upload
// ("업로드"); uploading moves the lecture to "created".
class TFrameMakeLecture : public TCardListScreen {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 100;

    TFrameMakeLecture(TScreenContext& context, QWidget* parent);
    ~TFrameMakeLecture() override;

    void LoadFrame() override;

    bool GetLectureMakeUserList();
    bool GetLectureList();
    int searchYear() const { return m_intSearchYear; }

    TCardListPart<TLectureInfo, TFrameLecture>& lectures() { return *m_lectures; }
    TSideColumn<TLectureMaker, TFrameLectureMakeUser>& makers() { return *m_makers; }

protected:
    void RefreshList() override { GetLectureList(); }

private:
    // A requested recording whose information file names a playing time is
    // local: it can be uploaded.
    // A description file larger than such a file can be is not read: its
    // path joins tooLarge.
    void CheckUploadLecture(TLectureInfo& lecture, QStringList& tooLarge) const;
    void btnYearClick(int index);

    std::unique_ptr<TCardListPart<TLectureInfo, TFrameLecture>> m_lectures;
    std::unique_ptr<TSideColumn<TLectureMaker, TFrameLectureMakeUser>> m_makers;
    TSideColumnView* m_makerView = nullptr;
    TChoiceButtonRow* m_years = nullptr;
    int m_intSearchYear = 0;
};

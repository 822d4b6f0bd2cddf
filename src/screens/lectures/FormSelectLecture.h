#pragma once

#include "screens/lectures/LectureList.h"

#include "screens/common/DialogTitleBar.h"

#include <memory>

// The lectures of the exam family's folders that are in service ("active"),
// as a list to pick from: the folder tree, the rows of the chosen folder
// fifty a page, and their numbers by content type, kind and status. A press
// on a row's select mark reports the lecture.
class TLectureChoiceList : public TCardListScreen {
    Q_OBJECT
public:
    TLectureChoiceList(TScreenContext& context, QWidget* parent);
    ~TLectureChoiceList() override;

    void ListFolderContent(TCategoryInfo& folder) override { GetLectureList(folder.cl_key); }
    bool GetLectureList(qint32 clKey);
    TCardListPart<TLectureInfo, TFrameLecture>& lectures() { return *m_lectures; }

    // A lecture was picked.
    std::function<void(TLectureInfo& lecture)> picked;

private:
    std::unique_ptr<TCardListPart<TLectureInfo, TFrameLecture>> m_lectures;
};

// The lecture selection dialog ("강의 선택"): links an existing lecture to a
// lecture slot (basic, detailed, hint or summary) of an exam or a concept. A
// pick is sent to the server at once and written into the item's slot; the
// dialog stays open for another pick, which replaces the slot again.
class TFormSelectLecture : public TFramedDialog {
    Q_OBJECT
public:
    TFormSelectLecture(TScreenContext& context, QWidget* parent = nullptr);

    // Lists the lectures of the item's folder.
    void LoadForm(TLectureOwner item, const QString& contentType, int lectureLevel);
    TLectureChoiceList& list() { return *m_list; }
    // Links the lecture to the slot; true when the server accepted it.
    bool MatchLecture(const TLectureInfo& lecture);

private:
    TScreenContext& m_context;
    TLectureChoiceList* m_list = nullptr;
    TLectureOwner m_item;
    QString m_contentType;
    int m_level = 0;
};

#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/lectures/FrameLecture.h"
#include "tools/LecturePlayback.h"

#include <memory>


using TLectureListPart = TCardListPart<TLectureInfo, TFrameLecture>;

// What differs between the lecture lists of the lecture screens and the
// lecture selection dialog.
struct TLectureListLook {
    TLectureFrameType type = TLectureFrameType::Manage;
    QString rowNamePrefix;  // "frameLectureManage"
    TPaging paging = {};
    int wheelStep = 50;
    // The filter rows: content type and kind are left out when false.
    bool contentAndKindRows = true;
    // The rows show counts and choose nothing.
    bool countsOnly = false;
    // The rows go into the screen's cart (otherwise they show no select
    // mark, unless selectAction makes it a pick).
    bool cart = true;
    std::function<void(TLectureInfo&, Qt::MouseButton)> selectAction = {};
    // What the select mark's tip says (empty: the cart's).
    QString selectToolTip = {};
    std::function<void(TFrameLecture&)> wire = {};
};

// A list of lectures on the screen: its filter rows in the screen's bar,
// the title row and the rows (named by their place on the page), the
// counts of every filter row.
std::unique_ptr<TLectureListPart> AddLectureList(TCardListScreen& screen, const TLectureListLook& look);

// What a listing does with each object of its reply: entries without a
// lecture key are not lectures; the others are numbered from 1, given to
// each (when set) and appended.
std::function<void(const TJsonRef& object, int position)>
LectureAdder(TLectureListPart& list, std::function<void(TLectureInfo&)> each = {});

// A folder's lectures as getLectureList replies them: "value" holds the
// folder's count ("lecture_cnt") beside "lectureArray". request sends the
// listing with the request given; the count is what the "all" panels show,
// and a count not above 0 lists nothing, whatever the array holds. What
// request returns is returned.
bool ListFolderLectures(TLectureListPart& list, const std::function<bool(const TListRequest& request)>& request);

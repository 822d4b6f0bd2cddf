/*
 * Assembles a lecture list on a screen and supplies the readers for listing replies.
 * AddLectureList creates the filter rows and adds them to the screen's bar, adds a pager with the
 * lecture columns, and builds the list part from a setup that keys, copies, creates, loads and
 * wires rows. It then hands each filter row to the part with the function that maps a lecture to
 * its panels. LectureAdder numbers lectures in reply order, and ListFolderLectures sends a folder
 * listing while capturing the folder's total count.
 */
#include "screens/lectures/LectureList.h"

#include "model/JsonRead.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TLectureListPart> AddLectureList(TCardListScreen& screen, const TLectureListLook& look) {
    const TIconLists& icons = screen.context().icons;
    std::vector<std::pair<TFilterPanelRow*, std::vector<int> (*)(const TLectureInfo&)>> rows;
    if (look.contentAndKindRows) {
        rows.emplace_back(new TFilterPanelRow(u"panelContentType"_s, u"전체"_s, icons,
                                              TIconListId::ImgContentTypeButton, {0, 1}, {2, 3}, nullptr),
                          LectureContentTypePanels);
        rows.emplace_back(new TFilterPanelRow(u"panelLectureType"_s, u"전체"_s, icons,
                                              TIconListId::ImgLectureTypeButton, {0, 1, 2}, {3, 4, 5}, nullptr),
                          LectureKindPanels);
    }
    std::vector<int> greyed;
    // Each status button's greyed picture is its icon shifted by kGreyedStatusOffset.
    for (const int icon : LectureStatusPanelIcons()) {
        greyed.push_back(icon + kGreyedStatusOffset);
    }
    rows.emplace_back(new TFilterPanelRow(u"panelLectureStatus"_s, u"전체"_s, icons,
                                          TIconListId::ImgLectureStatusButton, LectureStatusPanelIcons(), greyed,
                                          nullptr),
                      LectureStatusPanels);
    // Rows go to the bar in order: content type, kind, then status.
    for (const auto& [row, panels] : rows) {
        row->SetCountsOnly(look.countsOnly);
        screen.AddFilterRow(row);
    }

    TCardPagerOptions options{u"scrollBoxLecture"_s, u"문제를 가져오는 중입니다..."_s, look.rowNamePrefix,
                              QSize(800, TFrameLecture::kHeight), look.wheelStep};
    options.paging = look.paging;
    options.columns = LectureColumns(look.type);
    options.titlePrefix = u"labelLectureTitle"_s;
    TCardPager* pager = screen.AddPager(options);
    TLectureListPart::TSetup setup;
    setup.keyOf = [](const TLectureInfo& lecture) { return lecture.lecture_key; };
    setup.copyOf = CopyLectureInfo;
    // The creator holds the screen by reference, so the screen must outlive the part; type and
    // columns are copied in.
    setup.create = [&screen, type = look.type, columns = options.columns](QWidget* parent) {
        return new TFrameLecture(screen.context(), screen.pictures(), type, columns, parent);
    };
    setup.load = [](TFrameLecture& row, TLectureInfo& lecture, int slot, bool selected) {
        row.LoadFrame(&lecture, selected, slot);
    };
    setup.nameBySlot = true;
    // Rows are selectable when they feed a cart or when selectAction makes a click a pick.
    setup.selectable = look.cart || look.selectAction;
    setup.selectAction = look.selectAction;
    setup.wire = [wire = look.wire, tip = look.selectToolTip](TFrameLecture& row) {
        if (!tip.isEmpty()) {
            row.SetSelectMarkToolTip(tip);
        }
        if (wire) {
            wire(row);
        }
    };
    auto part = std::make_unique<TLectureListPart>(screen, *pager, std::move(setup));
    // Filters are attached only once the part exists; each row keeps its panel function.
    for (const auto& [row, panels] : rows) {
        part->AddFilter(row, panels);
    }
    return part;
}

std::function<void(const TJsonRef&, int)> LectureAdder(TLectureListPart& list,
                                                       std::function<void(TLectureInfo&)> each) {
    // Each LectureAdder call has its own counter from 0. Objects that ReadLectureInfo rejects do
    // not advance it: with the second of three rejected, order_no runs 1, 2.
    return [&list, each = std::move(each), position = 0](const TJsonRef& object, int) mutable {
        if (std::unique_ptr<TLectureInfo> lecture = ReadLectureInfo(object)) {
            lecture->order_no = ++position;
            if (each) {
                each(*lecture);
            }
            // Appended after each has run, so the callback's changes are in the stored record.
            list.list().Append(std::move(lecture));
        }
    };
}

bool ListFolderLectures(TLectureListPart& list, const std::function<bool(const TListRequest&)>& request) {
    qint32 count = 0;
    TListRequest lectures{u"form"_s, "lectureArray"};
    lectures.readValue = [&count](const TJsonRef& value) { count = JsonInt(value, "lecture_cnt"); };
    const bool ok = request(lectures);
    if (!ok) {
        return false;
    }
    // The array is ignored here, and SetAllCount is not called.
    if (count <= 0) {
        // The folder has no lectures: nothing is shown and every count is 0.
        list.list().Clear();
        return true;
    }
    list.SetAllCount(count);
    return true;
}

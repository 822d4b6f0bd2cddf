/*
 * Shows one exam's details in a fixed-size dialog and posts the user's changes to the server.
 * LoadForm must come first: it keeps a pointer to the caller's exam record, fills the controls and
 * shows the base answer type's panel. It also asks the server for the exam's tags, link exams and
 * lectures. Button panels hold one or several coded values, and a value with no button is kept
 * aside so saving returns it unchanged. Saving writes into the record and accepts only after the
 * server agrees; releasing twins and removing a lecture post at once, apart from saving.
 */
#include "screens/exams/FormExamInfo.h"

#include "model/CodeTables.h"
#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/OutsideText.h"
#include "tools/ToolChannel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The dialog's fixed size, applied in the constructor.
constexpr int kDialogWidth = 1010;
constexpr int kDialogHeight = 640;

// Server paths, turned into full addresses by the session's api before each post.
constexpr char kConnectInfoPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/getExamConnectInfo.json";
constexpr char kEditExamPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/editExam.json";
constexpr char kDelTwinsPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/delTwinsExam.json";
constexpr char kDelMatchLecturePath[] =
    "/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/delMatchLecture.json";

// Messages for a failed edit and a failed twins release.
constexpr char kEditFailText[] = "문항정보 수정중 error 발생";
constexpr char kTwinsFailText[] = "쌍둥이설정 해제 실패!";

// The difficulty icons from the hardest on the left.
const std::array<const char*, 4> kDifficultyOrder = {"d4", "d3", "d2", "d1"};
// Same order as imageAnswerType and the type names and hints in BuildControls: index 0 obj, 1 sbj,
// 2 des.
const std::array<const char*, 3> kAnswerKinds = {"obj", "sbj", "des"};

// The status icon of a lecture line: active, request, created, "-", inactive.
int LectureStatusIndex(const QString& status) {
    // A status not in the list, an empty one included, falls back to index 3, the "-" icon;
    // "request" gives 1.
    static const QStringList statuses = {u"active"_s, u"request"_s, u"created"_s, u"-"_s, u"inactive"_s};
    const qsizetype index = statuses.indexOf(status);
    return index < 0 ? 3 : static_cast<int>(index);
}

// Any kind other than obj or sbj gives the des option.
QString OptionOf(const TExamInfo& exam, const QString& kind) {
    if (kind == "obj"_L1) {
        return exam.obj_option;
    }
    if (kind == "sbj"_L1) {
        return exam.sbj_option;
    }
    return exam.des_option;
}

QLabel* NewCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("field", true);
    return label;
}

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Without auto-default a focused button does not become the dialog's default button, so Enter
    // cannot press it.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLineEdit* NewReadOnlyEdit(const QString& name, const QString& text, int width, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(width);
    // NoFocus keeps these read-only values out of the tab order.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// A group whose lines stack from the top in a scrolling area, with a note
// while it has none.
QGroupBox* NewLineGroup(const QString& name, const QString& title, const QString& emptyNote,
                        QVBoxLayout*& lines, QLabel*& note, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* outer = new QVBoxLayout(group);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* scroll = new QScrollArea(group);
    scroll->setObjectName(u"scroll"_s + name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes over this parentless widget through setWidget.
    auto* inner = new QWidget;
    inner->setObjectName(u"lines"_s + name);
    lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    note = new QLabel(emptyNote, inner);
    note->setProperty("note", true);
    note->setAlignment(Qt::AlignCenter);
    lines->addWidget(note);
    // The stretch must stay last: lines are inserted at count() - 1, above it, so they stack from
    // the top under the note.
    lines->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return group;
}

} // namespace

// Controls are built once here; LoadForm fills them for each exam.
TFormExamInfo::TFormExamInfo(TSession& session, IShell& shell, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormExamInfo"_s, u"문제정보 상세"_s, u"Esc 키를 누르면 저장하지 않고 닫힙니다"_s, parent),
      m_session(session), m_shell(shell), m_icons(icons) {
    setFixedSize(kDialogWidth, kDialogHeight);
    BuildControls();
}

TFormExamInfo::~TFormExamInfo() = default;

TFormExamInfo::TButtonPanel TFormExamInfo::BuildPanel(const QString& name, const QString& caption,
                                                      bool multiple, QWidget* parent) {
    TButtonPanel panel;
    panel.box = new QGroupBox(caption, parent);
    panel.box->setObjectName(name);
    panel.multiple = multiple;
    // The grid, created with the box as its parent, becomes the box's layout; FillPanel casts
    // layout() back to QGridLayout.
    new QGridLayout(panel.box);
    panel.box->layout()->setContentsMargins(8, 6, 8, 8);
    panel.box->layout()->setSpacing(4);
    return panel;
}

// May be called again on a filled panel: the old buttons are deleted first, which drops their
// connections too. Buttons fill rows left to right, so with 4 columns the sixth value (i = 5) goes
// to row 1, column 1.
void TFormExamInfo::FillPanel(TButtonPanel& panel,
                              const std::vector<std::pair<QString, QString>>& captionValues, int columns) {
    for (QToolButton* button : panel.buttons) {
        delete button;
    }
    panel.buttons.clear();
    auto* grid = static_cast<QGridLayout*>(panel.box->layout());
    int i = 0;
    for (const auto& [caption, value] : captionValues) {
        auto* button = new QToolButton(panel.box);
        button->setObjectName(u"btn"_s + value);
        button->setText(caption);
        button->setToolTip(value);
        button->setProperty("value", value);
        button->setCheckable(true);
        button->setProperty("speed", true);
        // Any click drops a value that had no button, so once the user picks, the buttons alone
        // decide. panel is a member, so the reference outlives the button.
        connect(button, &QToolButton::clicked, this, [&panel] { panel.keptValue.clear(); });
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (!panel.multiple) {
            // One value at most: pressing a button lets go of the others.
            const std::vector<QToolButton*>* siblings = &panel.buttons;
            // Only switching on acts: the setChecked(false) calls below fire toggled(false) and
            // return at once. Pressing the checked button again leaves none checked.
            connect(button, &QToolButton::toggled, this, [button, siblings](bool on) {
                if (!on) {
                    return;
                }
                for (QToolButton* other : *siblings) {
                    if (other != button) {
                        other->setChecked(false);
                    }
                }
            });
        }
        grid->addWidget(button, i / columns, i % columns);
        panel.buttons.push_back(button);
        ++i;
    }
}

// The left column holds the exam's values and the single-choice panels. The right column holds the
// multi-choice tag panel and the two line groups. Their widths stretch 10 to 12.
void TFormExamInfo::BuildControls() {
    auto* panel = new QWidget(this);
    panel->setObjectName(u"panelBody"_s);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(16, 12, 16, 8);
    columns->setSpacing(14);
    body()->addWidget(panel, 1);

    // Left: the exam's own values.
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    columns->addLayout(left, 10);

    auto* groupExam = new QGroupBox(u"문항 정보"_s, panel);
    groupExam->setObjectName(u"groupExam"_s);
    auto* grid = new QGridLayout(groupExam);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(NewCaption(u"문항명"_s, groupExam), 0, 0);
    editExamName = new QLineEdit(groupExam);
    editExamName->setObjectName(u"editExamName"_s);
    editExamName->setMaxLength(200);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(editExamName, 1);
    nameRow->addWidget(NewCaption(u"순서"_s, groupExam));
    editExamOrder = NewReadOnlyEdit(u"editExamOrder"_s, QString(), 56, groupExam);
    nameRow->addWidget(editExamOrder);
    grid->addLayout(nameRow, 0, 1);

    grid->addWidget(NewCaption(u"난이도"_s, groupExam), 1, 0);
    auto* difficultyRow = new QHBoxLayout;
    difficultyRow->setSpacing(2);
    // imageDifficulty[0] is d4, the hardest; the object name keeps the digit, e.g.
    // imageDifficulty4.
    for (size_t i = 0; i < kDifficultyOrder.size(); ++i) {
        const QString code = QString::fromLatin1(kDifficultyOrder[i]);
        imageDifficulty[i] =
            NewIconButton(u"imageDifficulty"_s + code.mid(1), u"난이도 "_s + code, groupExam);
        connect(imageDifficulty[i], &QToolButton::clicked, this, [this, code] { SetDifficulty(code); });
        difficultyRow->addWidget(imageDifficulty[i]);
    }
    difficultyRow->addStretch(1);
    grid->addLayout(difficultyRow, 1, 1);

    grid->addWidget(NewCaption(u"답안 유형"_s, groupExam), 2, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(2);
    const std::array<QString, 3> typeNames = {u"imageObj"_s, u"imageSbj"_s, u"imageDes"_s};
    const std::array<QString, 3> typeHints = {u"객관식"_s, u"주관식"_s, u"서술형"_s};
    for (size_t i = 0; i < kAnswerKinds.size(); ++i) {
        const QString kind = QString::fromLatin1(kAnswerKinds[i]);
        imageAnswerType[i] = NewIconButton(typeNames[i], typeHints[i], groupExam);
        connect(imageAnswerType[i], &QToolButton::clicked, this,
                [this, kind] { imageAnswerTypeClick(kind); });
        typeRow->addWidget(imageAnswerType[i]);
    }
    typeRow->addStretch(1);
    grid->addLayout(typeRow, 2, 1);

    grid->addWidget(NewCaption(u"쌍둥이"_s, groupExam), 3, 0);
    auto* twinsRow = new QHBoxLayout;
    labelTwins = new QLabel(groupExam);
    labelTwins->setObjectName(u"labelTwins"_s);
    labelTwins->setToolTip(u"쌍둥이 번호"_s);
    twinsRow->addWidget(labelTwins);
    btnTwinsRelease = NewButton(u"btnTwinsRelease"_s, u"쌍둥이해제"_s, groupExam);
    btnTwinsRelease->setToolTip(u"이 문항을 쌍둥이 묶음에서 뺍니다"_s);
    connect(btnTwinsRelease, &QPushButton::clicked, this, &TFormExamInfo::btnTwinsReleaseClick);
    twinsRow->addWidget(btnTwinsRelease);
    twinsRow->addStretch(1);
    grid->addLayout(twinsRow, 3, 1);
    grid->setColumnStretch(1, 1);
    left->addWidget(groupExam);

    left->addWidget(BuildAnswerPanels(panel));

    panelActivity = BuildPanel(u"panelActivity"_s, u"- 행동 영역"_s, false, panel);
    FillPanel(panelActivity, ActivityAreaButtons(), 4);
    left->addWidget(panelActivity.box);
    panelContent = BuildPanel(u"panelContent"_s, u"- 내용 영역"_s, false, panel);
    // Filled with no stage for now; LoadForm refills it with the exam's stage.
    FillPanel(panelContent, ContentAreaButtons(QString()), 5);
    left->addWidget(panelContent.box);
    panelQuality = BuildPanel(u"panelQuality"_s, u"- 문제 등급"_s, false, panel);
    FillPanel(panelQuality, GradeButtons(), 7);
    left->addWidget(panelQuality.box);
    left->addStretch(1);

    // Right: tags, and what the exam is connected to.
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    columns->addLayout(right, 12);
    panelPart = BuildPanel(u"panelPart"_s, u"- 문제 태그"_s, true, panel);
    FillPanel(panelPart, ExamPartButtons(), 3);
    right->addWidget(panelPart.box);
    groupLinkExam =
        NewLineGroup(u"groupLinkExam"_s, u"링크 문제 정보"_s, u"이 문항을 쓰는 링크 문제가 없습니다."_s,
                     layoutLinkExam, labelNoLinkExam, panel);
    // The link exam group gets stretch 2 and the lecture group 3 of the right column's spare
    // height.
    right->addWidget(groupLinkExam, 2);
    groupLecture = NewLineGroup(u"groupLecture"_s, u"강의 정보"_s, u"연결된 강의가 없습니다."_s,
                                layoutLecture, labelNoLecture, panel);
    right->addWidget(groupLecture, 3);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 6, 16, 14);
    bottom->addStretch(1);
    btnEditExam = NewButton(u"btnEditExam"_s, u"수정"_s, this);
    btnEditExam->setProperty("accent", true);
    btnEditExam->setMinimumWidth(96);
    connect(btnEditExam, &QPushButton::clicked, this, &TFormExamInfo::btnEditExamClick);
    bottom->addWidget(btnEditExam);
    btnCancel = NewButton(u"btnCancel"_s, u"닫기"_s, this);
    btnCancel->setMinimumWidth(96);
    // Closing posts nothing further, but a twins release, a lecture removal or an answer from the
    // formula editor is already applied by then.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(btnCancel);
    body()->addLayout(bottom);
}

QWidget* TFormExamInfo::BuildAnswerPanels(QWidget* parent) {
    answerPanel = new TAnswerPanel(m_icons, {u"imageChoice%1"_s, u"%1번 보기"_s, u"btnFormulaEditor"_s, true}, parent);
    connect(answerPanel, &TAnswerPanel::choiceClicked, this, &TFormExamInfo::imageChoiceClick);
    connect(answerPanel, &TAnswerPanel::formulaEditorClicked, this, &TFormExamInfo::btnFormulaEditorClick);
    return answerPanel;
}

// ---- loading -------------------------------------------------------------------------

void TFormExamInfo::LoadForm(TExamInfo& exam) {
    // The previous exam's lines are cleared before the record pointer changes.
    ClearLines();
    m_pExamInfo = &exam;
    // Refilled before SelectValue so the content value is sought among this exam's stage buttons;
    // a code missing there is kept as keptValue.
    FillPanel(panelContent, ContentAreaButtons(exam.stage_id), 5);

    const QString caption = u"문제 상세 정보 - %1"_s.arg(exam.exam_key);
    setWindowTitle(caption);
    editExamName->setText(exam.exam_name);
    SetOutsideToolTip(editExamName, exam.exam_name);
    editExamName->setCursorPosition(0);
    editExamOrder->setText(QString::number(exam.order_no));
    // A twins_key of 0 or less means no twins group, and then the release button is hidden.
    labelTwins->setText(exam.twins_key > 0 ? QString::number(exam.twins_key) : u"없음"_s);
    btnTwinsRelease->setVisible(exam.twins_key > 0);

    SetDifficulty(exam.difficulty);
    SetAnswerTypeIcons();
    SelectValue(panelActivity, exam.activity_id);
    SelectValue(panelContent, exam.content_id);
    SelectValue(panelQuality, exam.exam_level);
    // Tags start unticked; LoadConnectInfo ticks the ones the server returns.
    SelectValue(panelPart, QString());

    // Reset so the objective choices are parsed from this exam's obj_answer the first time the obj
    // panel shows.
    m_objLoaded = false;
    m_strSbjAnswer = exam.sbj_answer;
    m_choices.clear();
    // The first panel shown is the base type's: obj if its option is "D", else sbj if "D",
    // otherwise des.
    if (exam.obj_option == "D"_L1) {
        ShowAnswerPanel(u"obj"_s);
    } else if (exam.sbj_option == "D"_L1) {
        ShowAnswerPanel(u"sbj"_s);
    } else {
        ShowAnswerPanel(u"des"_s);
    }
    LoadConnectInfo();
}

// Also called from the difficulty buttons, so a click changes m_strDifficulty, which CurrentEdit
// saves.
void TFormExamInfo::SetDifficulty(const QString& difficulty) {
    m_strDifficulty = difficulty;
    for (size_t i = 0; i < kDifficultyOrder.size(); ++i) {
        const QString code = QString::fromLatin1(kDifficultyOrder[i]);
        // The chosen code gets picture index and every other one index + 4, four further in the
        // list, which is its greyed picture.
        const int index = DifficultyIndex(code);
        // The chosen one in its own picture, the others greyed.
        SetButtonPicture(imageDifficulty[i],
                m_icons.icon(TIconListId::ImgDifficulty, code == difficulty ? index : index + 4));
        imageDifficulty[i]->setProperty("selected", code == difficulty);
    }
}

void TFormExamInfo::SetAnswerTypeIcons() {
    for (size_t i = 0; i < kAnswerKinds.size(); ++i) {
        const QString kind = QString::fromLatin1(kAnswerKinds[i]);
        const QString option = OptionOf(*m_pExamInfo, kind);
        SetButtonPicture(imageAnswerType[i], m_icons.icon(TIconListId::ImgAnswerKind, AnswerKindIndex(kind, option)));
        // An "N" type gets the arrow cursor, since imageAnswerTypeClick ignores it.
        imageAnswerType[i]->setCursor(option == "N"_L1 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
}

void TFormExamInfo::ShowAnswerPanel(const QString& kind) {
    const bool obj = kind == "obj"_L1;
    const bool sbj = kind == "sbj"_L1;
    answerPanel->ShowPart(obj, sbj);
    if (obj) {
        // Parsed once per LoadForm, so choices toggled on the obj panel survive a switch to sbj
        // and back.
        if (!m_objLoaded) {
            m_choices = ObjAnswerChoices(m_pExamInfo->obj_answer);
            m_objLoaded = true;
        }
        SetChoiceIcons();
    } else if (sbj) {
        FillMemo();
    }
}

// The panel redraws every choice from m_choices, the list imageChoiceClick toggles.
void TFormExamInfo::SetChoiceIcons() {
    answerPanel->ShowChoices(m_choices);
}

// Shows m_strSbjAnswer rather than the record, so the answer the formula editor returned appears
// here.
void TFormExamInfo::FillMemo() {
    answerPanel->ShowAnswerText(SbjAnswerLines(m_strSbjAnswer).join(u'\n'));
}

// Empty and "-" mean no value. A value with no button, for example a content code outside the
// exam's stage, is kept in keptValue with nothing checked.
void TFormExamInfo::SelectValue(TButtonPanel& panel, const QString& value) {
    panel.keptValue.clear();
    for (QToolButton* button : panel.buttons) {
        button->setChecked(false);
    }
    if (value.isEmpty() || value == "-"_L1) {
        return;
    }
    for (QToolButton* button : panel.buttons) {
        if (button->property("value").toString() == value) {
            button->setChecked(true);
            return;
        }
    }
    panel.keptValue = value;
}

// Returns the first checked button's value. Otherwise it returns the value SelectValue kept, which
// stays until any button of the panel is clicked.
QString TFormExamInfo::SelectedValue(const TButtonPanel& panel) {
    for (QToolButton* button : panel.buttons) {
        if (button->isChecked()) {
            return button->property("value").toString();
        }
    }
    return panel.keptValue;
}

// keptValue is not used here: the tag panel returns only ticked buttons, and an empty list when
// none is ticked.
QStringList TFormExamInfo::SelectedValues(const TButtonPanel& panel) {
    QStringList values;
    for (QToolButton* button : panel.buttons) {
        if (button->isChecked()) {
            values << button->property("value").toString();
        }
    }
    return values;
}

// The result is read right after PostRequest returns, so the exchange ends within the call.
void TFormExamInfo::LoadConnectInfo() {
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kConnectInfoPath)),
                              AddIntParam(u"pExamKey"_s, m_pExamInfo->exam_key, {}), u"form"_s, result, true);
    if (!result.ret) {
        // The dialog still shows the exam, without tags, link exams and
        // lectures.
        ShowRefusal(m_session.prompter, result, QString::fromUtf8(kBadReplyText));
        return;
    }
    const TJsonRef value = result.value();
    // The three lists are shown when all can be read.
    TListReading reading(m_session.prompter);
    if (!reading.Check(value, "partArray") || !reading.Check(value, "linkExamArray") ||
        !reading.Check(value, "lectureArray")) {
        reading.Finish();
        return;
    }
    // A part_id with no tag button ticks nothing, and every button with a matching value is
    // ticked.
    reading.Read(value, "partArray", {}, [this](const TJsonRef& part, int) {
        const QString partId = JsonText(part, "part_id");
        for (QToolButton* button : panelPart.buttons) {
            if (button->property("value").toString() == partId) {
                button->setChecked(true);
            }
        }
    });
    reading.Read(value, "linkExamArray", {}, [this](const TJsonRef& link, int) {
        AddLinkExamLine(JsonText(link, "cl_path"), JsonText(link, "linkexam_code"),
                        JsonText(link, "difficulty"), JsonText(link, "pat_name"));
    });
    reading.Read(value, "lectureArray", {"lecture_key"}, [this](const TJsonRef& element, int) {
        // An element that ReadLectureInfo cannot turn into a record adds no line.
        if (std::unique_ptr<TLectureInfo> lecture = ReadLectureInfo(element)) {
            AddLectureLine(std::move(lecture), JsonInt(element, "block_order"));
        }
    });
    reading.Finish();
}

// Each line is a QFrame named linkExamLine; ClearLines and linkExamLineCount find the lines by
// that name.
void TFormExamInfo::AddLinkExamLine(const QString& clPath, const QString& code, const QString& difficulty,
                                    const QString& patName) {
    labelNoLinkExam->hide();
    auto* line = new QFrame(groupLinkExam);
    line->setObjectName(u"linkExamLine"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    auto* path = new QLabel(line);
    path->setObjectName(u"labelClPath"_s);
    ShowOutsideElided(path, clPath, 150, Qt::ElideLeft);
    SetOutsideToolTip(path, clPath);
    path->setFixedWidth(150);
    row->addWidget(path);
    row->addWidget(NewReadOnlyEdit(u"editLinkExamCode"_s, DisplayLine(code), 88, line));
    auto* icon = new QLabel(line);
    icon->setObjectName(u"imageLinkDifficulty"_s);
    icon->setPixmap(m_icons.icon(TIconListId::ImgDifficulty, DifficultyIndex(difficulty)));
    SetPlainToolTip(icon, u"난이도 "_s + DisplayLine(difficulty));
    row->addWidget(icon);
    auto* pat = new QLabel(line);
    pat->setObjectName(u"labelPatName"_s);
    ShowOutsideElided(pat, patName, 120);
    SetOutsideToolTip(pat, patName);
    row->addWidget(pat, 1);
    // Inserted above the trailing stretch and after earlier lines, so lines keep the server's
    // order.
    layoutLinkExam->insertWidget(layoutLinkExam->count() - 1, line);
}

// m_lectureLines and m_listLecture are parallel: line i shows lecture i. PlayLecture and
// btnDelLectureClick rely on that, so both grow together here and shrink together on removal.
void TFormExamInfo::AddLectureLine(std::unique_ptr<TLectureInfo> lecture, int blockOrder) {
    labelNoLecture->hide();
    auto* line = new QFrame(groupLecture);
    line->setObjectName(u"lectureLine"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    row->addWidget(NewReadOnlyEdit(u"editLectureCode"_s, DisplayLine(lecture->lecture_code), 84, line));
    const QString play = InertToolTip(
        DisplayLine(lecture->lecture_name.isEmpty() ? lecture->lecture_code : lecture->lecture_name) + u" 재생"_s);
    auto* level = NewIconButton(u"imageLectureLevel"_s, play, line);
    SetButtonPicture(level, m_icons.icon(TIconListId::ImgExamLectureKind, LectureLevelIndex(blockOrder)));
    auto* type = NewIconButton(u"imageLectureType"_s, play, line);
    SetButtonPicture(type, m_icons.icon(TIconListId::ImgLectureType, LectureTypeIndex(lecture->lecture_type)));
    // Both the level and the type picture play the lecture. They capture the line, not an index,
    // because removing a lecture shifts the indexes.
    for (QToolButton* play : {level, type}) {
        connect(play, &QToolButton::clicked, this, [this, line] { PlayLecture(line); });
        row->addWidget(play);
    }
    auto* time = new QLabel(SecondsToText(lecture->play_seconds), line);
    time->setObjectName(u"labelPlayTime"_s);
    time->setToolTip(u"재생 시간"_s);
    time->setFixedWidth(66);
    time->setAlignment(Qt::AlignCenter);
    row->addWidget(time);
    auto* status = new QLabel(line);
    status->setObjectName(u"imageLectureStatus"_s);
    status->setPixmap(m_icons.icon(TIconListId::ImgLectureStatus, LectureStatusIndex(lecture->status)));
    SetOutsideToolTip(status, lecture->status);
    row->addWidget(status);
    // Date and minute; the seconds are in the hint.
    auto* updated = new QLabel(line);
    ShowOutsideText(updated, lecture->update_datetime.left(16));
    updated->setObjectName(u"labelUpdateTime"_s);
    SetPlainToolTip(updated, u"수정 일시 "_s + DisplayLine(lecture->update_datetime));
    row->addWidget(updated, 1);
    auto* del = NewButton(u"btnDelLecture"_s, u"삭제"_s, line);
    del->setToolTip(u"이 강의의 연결을 끊습니다"_s);
    connect(del, &QPushButton::clicked, this, [this, line] { btnDelLectureClick(line); });
    row->addWidget(del);
    layoutLecture->insertWidget(layoutLecture->count() - 1, line);
    m_lectureLines.push_back(line);
    m_listLecture.push_back(std::move(lecture));
}

// Link lines are found by object name and lecture lines come from m_lectureLines. Clearing
// m_listLecture releases the records, and both empty notes show again.
void TFormExamInfo::ClearLines() {
    for (QFrame* line : groupLinkExam->findChildren<QFrame*>(u"linkExamLine"_s)) {
        delete line;
    }
    for (QWidget* line : m_lectureLines) {
        delete line;
    }
    m_lectureLines.clear();
    m_listLecture.clear();
    labelNoLinkExam->show();
    labelNoLecture->show();
}

// Counts only the frames named linkExamLine, not the note.
int TFormExamInfo::linkExamLineCount() const {
    return static_cast<int>(groupLinkExam->findChildren<QFrame*>(u"linkExamLine"_s).size());
}

// ---- interactions --------------------------------------------------------------------

void TFormExamInfo::imageAnswerTypeClick(const QString& kind) {
    // Before LoadForm there is no record. des and any type marked "N" are not switched to.
    if (!m_pExamInfo || kind == "des"_L1 || OptionOf(*m_pExamInfo, kind) == "N"_L1) {
        return;
    }
    ShowAnswerPanel(kind);
}

// Several choices can be set: with {2}, clicking 4 gives {2, 4}, and clicking 2 then gives {4}.
void TFormExamInfo::imageChoiceClick(int choice) {
    if (m_choices.contains(choice)) {
        m_choices.removeAll(choice);
    } else {
        m_choices << choice;
    }
    SetChoiceIcons();
}

// Posts at once, apart from saving. On success the record's twins_key becomes 0, so the change
// holds even if the dialog is then closed.
void TFormExamInfo::btnTwinsReleaseClick() {
    QString params = AddIntParam(u"pExamKey"_s, m_pExamInfo->exam_key, {});
    params = AddIntParam(u"pTwinsKey"_s, m_pExamInfo->twins_key, params);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kDelTwinsPath)), params, u"form"_s,
                              result, true);
    if (!result.ret) {
        m_session.prompter.Inform(QString::fromUtf8(kTwinsFailText));
        return;
    }
    m_pExamInfo->twins_key = 0;
    labelTwins->setText(u"없음"_s);
    btnTwinsRelease->hide();
}

// A differing answer is written into the record straight away, not on saving. It also goes into
// m_strSbjAnswer, which CurrentEdit sends.
void TFormExamInfo::btnFormulaEditorClick() {
    const std::optional<QString> answer = EditSbjAnswer(m_session, *this, m_pExamInfo->exam_key, m_pExamInfo->stage_id);
    if (answer && *answer != m_pExamInfo->sbj_answer) {
        m_pExamInfo->sbj_answer = *answer;
        m_strSbjAnswer = *answer;
        FillMemo();
    }
}

// A line no longer in m_lectureLines plays nothing.
void TFormExamInfo::PlayLecture(QWidget* line) {
    const auto found = std::find(m_lectureLines.begin(), m_lectureLines.end(), line);
    if (found == m_lectureLines.end()) {
        return;
    }
    // The line's position picks the record handed to the shell to play.
    m_shell.ExecuteLecturePlay(m_listLecture[static_cast<size_t>(found - m_lectureLines.begin())].get());
}

// Posts the lecture key, this exam's key and the lecture level to cut the link.
void TFormExamInfo::btnDelLectureClick(QWidget* line) {
    const auto found = std::find(m_lectureLines.begin(), m_lectureLines.end(), line);
    if (found == m_lectureLines.end()) {
        return;
    }
    const auto index = static_cast<size_t>(found - m_lectureLines.begin());
    const TLectureInfo& lecture = *m_listLecture[index];
    QString params = AddIntParam(u"pLectureKey"_s, lecture.lecture_key, {});
    params = AddIntParam(u"pContentKey"_s, m_pExamInfo->exam_key, params);
    params = AddStrParam(u"pLectureLevel"_s, lecture.lecture_level, params);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kDelMatchLecturePath)), params, u"form"_s,
                              result, true);
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, QString::fromUtf8(kBadReplyText));
        return;
    }
    // Both vectors lose the same index, so the remaining lines keep their lectures.
    m_lectureLines.erase(m_lectureLines.begin() + static_cast<std::ptrdiff_t>(index));
    m_listLecture.erase(m_listLecture.begin() + static_cast<std::ptrdiff_t>(index));
    line->hide();
    // deleteLater rather than delete, because the click comes from a button inside this line.
    line->deleteLater();
    // The no-lecture note returns once the last line is gone.
    labelNoLecture->setVisible(m_lectureLines.empty());
}

// Gathers the values to save. Single-choice panels give the checked value or the kept one, and
// tags give the ticked values.
TExamInfoEdit TFormExamInfo::CurrentEdit() const {
    TExamInfoEdit edit;
    edit.exam_name = editExamName->text();
    edit.difficulty = m_strDifficulty;
    // An answer panel that was never set up sends the answer as it is: the
    // dialog must not wipe what it did not show.
    edit.obj_answer = m_objLoaded ? ObjAnswerText(m_choices) : m_pExamInfo->obj_answer;
    // The memo only shows the subjective answer; it is changed on the answer
    // editor page, and the one read back from there is what is saved.
    edit.sbj_answer = m_strSbjAnswer;
    edit.activity_id = SelectedValue(panelActivity);
    edit.content_id = SelectedValue(panelContent);
    edit.exam_level = SelectedValue(panelQuality);
    edit.parts = SelectedValues(panelPart);
    return edit;
}

// Posts the edit as JSON with the user and exam keys. The record is changed and the dialog
// accepted only after the server agrees.
void TFormExamInfo::btnEditExamClick() {
    if (!m_pExamInfo) {
        return;
    }
    const TExamInfoEdit edit = CurrentEdit();
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kEditExamPath)),
                              EditExamBody(m_session.user.user_key, m_pExamInfo->exam_key, edit).ToText(),
                              u"json"_s, result, true);
    if (!result.ret) {
        // A refusal names its reason; a failed exchange was told by the
        // client already, and the dialog stays open either way.
        if (result.json) {
            const QString fallback = QString::fromUtf8(kEditFailText);
            const QString failMsg = GetFailMsg(fallback, result.json);
            // The fallback text stands in when the reply gives no message or "-".
            m_session.prompter.Inform(failMsg.isEmpty() || failMsg == "-"_L1 ? fallback : failMsg);
        }
        return;
    }
    ApplyExamInfoEdit(*m_pExamInfo, edit);
    accept();
}

// ---- window --------------------------------------------------------------------------

void TFormExamInfo::keyPressEvent(QKeyEvent* event) {
    // Enter in the name edit does not save: only "수정" does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here so the base dialog never sees Enter; every other key, Esc included, goes
        // on to TFramedDialog.
        event->accept();
        return;
    }
    TFramedDialog::keyPressEvent(event);
}

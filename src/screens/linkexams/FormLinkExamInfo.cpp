/*
 * A fixed-size dialog that shows one link exam. Its title, order and difficulty can be edited,
 * while its answer, answer types and classification are shown only. LoadForm keeps a pointer to
 * the caller's record and fills the fields. It then resets every classification button to
 * unchecked and disabled, enables and checks only those matching the record, and finally asks the
 * server for the exam's sources, exam sets and study books. The edit button posts title, order and
 * difficulty. The formula button edits the subjective answer and writes it back into the caller's
 * record. Every method that reads the record needs LoadForm to have run first.
 */
#include "screens/linkexams/FormLinkExamInfo.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/exams/ExamInfoRules.h"
#include "screens/linkexams/LinkExamApi.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Wraps a list that never takes focus in a titled group box and adds the box with stretch 1, so
// the two lists share their space equally. The list is returned so the caller can fill it.
QListWidget* LineBox(const QString& title, const QString& name, QWidget* parent, QVBoxLayout* into) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 8);
    auto* list = new QListWidget(box);
    list->setObjectName(name);
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list);
    into->addWidget(box, 1);
    return list;
}

} // namespace

TFormLinkExamInfo::TFormLinkExamInfo(TSession& session, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormLinkExamInfo"_s, u"문제 정보 상세보기"_s, u"Esc 키를 누르면 닫힙니다"_s, parent),
      m_session(session), m_icons(icons) {
    setFixedSize(960, 600);

    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(14, 10, 14, 14);
    columns->setSpacing(14);
    body()->addLayout(columns, 1);

    // Left: what can be changed, and the answer.
    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    // A stretch of 5 here against 4 for the right column splits the dialog's width about 5:4.
    columns->addLayout(left, 5);
    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(8);
    auto* nameLabel = new QLabel(u"제목"_s, this);
    nameLabel->setProperty("field", true);
    editExamName = new QLineEdit(this);
    editExamName->setObjectName(u"editExamName"_s);
    auto* orderLabel = new QLabel(u"순서"_s, this);
    orderLabel->setProperty("field", true);
    editExamOrder = new QLineEdit(this);
    editExamOrder->setObjectName(u"editExamOrder"_s);
    editExamOrder->setMaximumWidth(80);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(editExamName, 0, 1, 1, 3);
    fields->addWidget(orderLabel, 1, 0);
    fields->addWidget(editExamOrder, 1, 1);
    left->addLayout(fields);

    auto* iconRow = new QHBoxLayout();
    auto* difficultyLabel = new QLabel(u"난이도"_s, this);
    difficultyLabel->setProperty("field", true);
    iconRow->addWidget(difficultyLabel);
    for (int i = 0; i < 4; ++i) {
        const QString code = u"d%1"_s.arg(i + 1);
        // Each button carries its code, "d1" to "d4". A click passes that code, so clicking the
        // chosen button again keeps it chosen rather than clearing it.
        imageDiff[static_cast<size_t>(i)] = NewIconButton(u"imageDiff%1"_s.arg(i + 1), code, this);
        connect(imageDiff[static_cast<size_t>(i)], &QToolButton::clicked, this, [this, code] { onClickDifficutly(code); });
        iconRow->addWidget(imageDiff[static_cast<size_t>(i)]);
    }
    iconRow->addSpacing(16);
    auto* typeLabel = new QLabel(u"문제 유형"_s, this);
    typeLabel->setProperty("field", true);
    iconRow->addWidget(typeLabel);
    const char* typeNames[] = {"imageObj", "imageSbj", "imageDes"};
    for (size_t i = 0; i < 3; ++i) {
        // These buttons get no code; their pictures are set in LoadForm from the record's options.
        imageAnswerType[i] = NewIconButton(QString::fromLatin1(typeNames[i]), QString(), this);
        // The answer types are only shown here.
        imageAnswerType[i]->setCursor(Qt::ArrowCursor);
        iconRow->addWidget(imageAnswerType[i]);
    }
    iconRow->addStretch(1);
    left->addLayout(iconRow);

    answerPanel = new TAnswerPanel(m_icons, {u"imageObj%1"_s, u"%1번"_s, u"btnMathSign"_s, false}, this);
    connect(answerPanel, &TAnswerPanel::formulaEditorClicked, this, &TFormLinkExamInfo::btnMathSignClick);
    left->addWidget(answerPanel, 1);

    auto* boxes = new QVBoxLayout();
    // A stretch of 2 against the answer panel's 1 gives the two lists twice the answer's height.
    left->addLayout(boxes, 2);
    listExamSet = LineBox(u"문제지 정보"_s, u"listExamSet"_s, this, boxes);
    listMatchBook = LineBox(u"매칭교재 정보"_s, u"listMatchBook"_s, this, boxes);

    btnEditExam = new QPushButton(u"수정"_s, this);
    btnEditExam->setObjectName(u"btnEditExam"_s);
    btnEditExam->setProperty("accent", true);
    connect(btnEditExam, &QPushButton::clicked, this, &TFormLinkExamInfo::btnEditExamClick);
    left->addWidget(btnEditExam, 0, Qt::AlignRight);

    // Right: the classification, shown only.
    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    columns->addLayout(right, 4);
    // Counts and columns: activity has 4 buttons in one row, content 5 in one row, grade 7 in one
    // row, and sources 14 in rows of three, which makes five rows with two buttons in the last.
    panelActivity = BuildPanel(u"panelActivity"_s, u"- 행동 영역"_s, u"btnActivity"_s, 4, 4, this);
    Label(panelActivity, ActivityAreaButtons());
    // The content panel is not labelled here, because its captions depend on the exam's stage and
    // are set in LoadForm.
    panelContent = BuildPanel(u"panelContent"_s, u"- 내용 영역"_s, u"btnContent"_s, 5, 5, this);
    panelQuality = BuildPanel(u"panelQuality"_s, u"- 문제 등급"_s, u"btnExamQuality"_s, 7, 7, this);
    Label(panelQuality, GradeButtons());
    panelPart = BuildPanel(u"panelPart"_s, u"- 문제 출처"_s, u"btnExamPart"_s, 14, 3, this);
    Label(panelPart, ExamPartButtons());
    for (TPanel* panel : {&panelActivity, &panelContent, &panelQuality, &panelPart}) {
        right->addWidget(panel->box);
    }
    right->addStretch(1);
}

TFormLinkExamInfo::~TFormLinkExamInfo() = default;

TFormLinkExamInfo::TPanel TFormLinkExamInfo::BuildPanel(const QString& name, const QString& caption,
                                                        const QString& buttonPrefix, int count, int columns,
                                                        QWidget* parent) {
    TPanel panel;
    panel.box = new QGroupBox(caption, parent);
    panel.box->setObjectName(name);
    auto* grid = new QGridLayout(panel.box);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setSpacing(4);
    for (int i = 0; i < count; ++i) {
        auto* button = new QToolButton(panel.box);
        button->setObjectName(buttonPrefix + QString::number(i + 1));
        button->setCheckable(true);
        button->setProperty("speed", true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Shown only: the classification is changed elsewhere.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Button i goes to row i / columns and column i % columns. With 14 buttons in 3 columns,
        // index 12 lands at row 4, column 0 and index 13 at row 4, column 1.
        grid->addWidget(button, i / columns, i % columns);
        panel.buttons.push_back(button);
    }
    return panel;
}

// Pairs buttons with captions by position and stops at the shorter list, so extra buttons keep
// their earlier text. The tooltip holds the value that PressValue later matches.
void TFormLinkExamInfo::Label(TPanel& panel, const std::vector<std::pair<QString, QString>>& captionValues) {
    for (size_t i = 0; i < panel.buttons.size() && i < captionValues.size(); ++i) {
        panel.buttons[i]->setText(captionValues[i].first);
        panel.buttons[i]->setToolTip(captionValues[i].second);
    }
}

// Matching is by tooltip, so nothing is checked in a panel whose buttons were never labelled. An
// empty value or "-" means unset. Every button whose tooltip equals the value is enabled and
// checked, not only the first one.
void TFormLinkExamInfo::PressValue(TPanel& panel, const QString& value) {
    if (value.isEmpty() || value == "-"_L1) {
        return;
    }
    for (QToolButton* button : panel.buttons) {
        if (button->toolTip() == value) {
            button->setEnabled(true);
            button->setChecked(true);
        }
    }
}

void TFormLinkExamInfo::LoadForm(TLinkExamInfo& linkExam) {
    // Only the pointer is kept, so later edits to the answer write straight into the caller's
    // record.
    m_pLinkExamInfo = &linkExam;
    const QString caption = u"문제 상세 정보 - %1"_s.arg(linkExam.exam_key);
    setWindowTitle(caption);
    editExamName->setText(linkExam.linkexam_name);
    editExamName->setCursorPosition(0);
    editExamOrder->setText(QString::number(linkExam.order_no));

    // Relabelled before the reset below so that the content value is matched against this stage's
    // captions.
    Label(panelContent, ContentAreaButtons(linkExam.stage_id));
    // Every classification button is reset first so values from a previously shown exam do not
    // linger. Only the buttons matched below, or by the server reply, become enabled and checked.
    for (TPanel* panel : {&panelActivity, &panelContent, &panelQuality, &panelPart}) {
        for (QToolButton* button : panel->buttons) {
            button->setChecked(false);
            button->setEnabled(false);
        }
    }
    // Passing the stored difficulty through the click handler both checks it and redraws the four
    // pictures. An unknown value leaves none chosen.
    onClickDifficutly(linkExam.difficulty);
    const QString options[] = {linkExam.obj_option, linkExam.sbj_option, linkExam.des_option};
    for (size_t i = 0; i < 3; ++i) {
        // The i-th answer kind is paired with the i-th option (objective, subjective, descriptive)
        // to pick that button's picture.
        SetButtonPicture(imageAnswerType[i], m_icons.icon(TIconListId::ImgAnswerKind, AnswerKindIndex(Codes::AnswerKinds[static_cast<qsizetype>(i)], options[i])));
    }
    PressValue(panelActivity, linkExam.activity_id);
    PressValue(panelContent, linkExam.content_id);
    // The source panel is not filled from the record; LoadConnectInfo checks its buttons from the
    // server's reply.
    PressValue(panelQuality, linkExam.exam_level);

    const bool objective = linkExam.obj_option == "D"_L1;
    // The short-answer part is shown only when the exam is not objective, so if both options are
    // "D" the objective part wins.
    const bool shortAnswer = !objective && linkExam.sbj_option == "D"_L1;
    answerPanel->ShowPart(objective, shortAnswer);
    answerPanel->ShowChoices(objective ? ObjAnswerChoices(linkExam.obj_answer) : QList<int>());
    FillMemo();
    LoadConnectInfo();
}

void TFormLinkExamInfo::FillMemo() {
    // An empty stored answer shows empty text instead of being passed through SbjAnswerLines.
    answerPanel->ShowAnswerText(m_pLinkExamInfo->sbj_answer.isEmpty()
                                    ? QString()
                                    : SbjAnswerLines(m_pLinkExamInfo->sbj_answer).join(u'\n'));
}

void TFormLinkExamInfo::LoadConnectInfo() {
    // The lists are cleared before the request, so a failed request leaves them empty instead of
    // showing the previous exam's lines.
    listExamSet->clear();
    listMatchBook->clear();
    TPostResult result;
    m_session.api.PostRequest(
        m_session.api.Url(LinkExamApi("getHOLinkExamConnectInfo.json")),
        AddIntParam(u"pLinkExamKey"_s, m_pLinkExamInfo->linkexam_key,
                    AddIntParam(u"pExamKey"_s, m_pLinkExamInfo->exam_key, QString())),
        u"form"_s, result, true);
    if (!result.ret) {
        return;
    }
    const TJsonRef value = result.value();
    // The three lists are shown when all can be read.
    TListReading reading(m_session.prompter);
    // All three arrays are checked before any is read, so a reply missing one of them fills
    // nothing at all. Finish is still called on that path.
    if (!reading.Check(value, "examPartArray") || !reading.Check(value, "examSetArray") ||
        !reading.Check(value, "matchBookArray")) {
        reading.Finish();
        return;
    }
    reading.Read(value, "examPartArray", {}, [this](const TJsonRef& part, int) {
        const QString id = JsonText(part, "part_id");
        // The first character of the id is dropped and the rest is read as a number: an id "A12"
        // gives 12 and checks the twelfth source button. An id with no number reads as 0 and, like
        // any number outside 1..14, is skipped.
        const int number = id.mid(1).toInt();
        if (number >= 1 && number <= static_cast<int>(panelPart.buttons.size())) {
            QToolButton* button = panelPart.buttons[static_cast<size_t>(number - 1)];
            button->setEnabled(true);
            button->setChecked(true);
        }
    });
    reading.Read(value, "examSetArray", {}, [this](const TJsonRef& set, int) {
        // Each line shows the code, two spaces, then the name.
        listExamSet->addItem(u"%1  %2"_s.arg(JsonText(set, "examset_code"), JsonText(set, "examset_name")));
    });
    reading.Read(value, "matchBookArray", {}, [this](const TJsonRef& book, int) {
        listMatchBook->addItem(u"%1  %2"_s.arg(JsonText(book, "studybook_code"), JsonText(book, "studybook_name")));
    });
    reading.Finish();
}

void TFormLinkExamInfo::onClickDifficutly(const QString& difficulty) {
    // Any value that DifficultyIndex does not know becomes empty, so a bad value from the record
    // or from a caller chooses nothing.
    m_strDifficulty = DifficultyIndex(difficulty) >= 0 ? difficulty : QString();
    for (int i = 0; i < 4; ++i) {
        const bool chosen = m_strDifficulty == u"d%1"_s.arg(i + 1);
        // The chosen button shows icon i and the others show i + 4. With "d2", the second button
        // shows icon 1 and the rest show icons 4, 6 and 7.
        SetButtonPicture(imageDiff[static_cast<size_t>(i)], m_icons.icon(TIconListId::ImgDifficulty, chosen ? i : i + 4));
        // The property lets the style sheet mark the chosen button.
        imageDiff[static_cast<size_t>(i)]->setProperty("selected", chosen);
    }
}

bool TFormLinkExamInfo::btnEditExamClick() {
    bool number = false;
    // The order must parse as an integer after trimming: " 3 " is accepted, while "3a" or an empty
    // field is refused and nothing is sent.
    const int order = editExamOrder->text().trimmed().toInt(&number);
    if (!number) {
        m_session.prompter.Inform(u"순서는 숫자로 입력하세요."_s);
        editExamOrder->setFocus();
        editExamOrder->selectAll();
        return false;
    }
    // The name is sent as typed, untrimmed. The difficulty may be empty when none is chosen.
    const QString params =
        AddStrParam(u"pDifficulty"_s, m_strDifficulty,
                    AddIntParam(u"pBlockOrder"_s, order,
                                AddStrParam(u"pLinkExamName"_s, editExamName->text(),
                                            AddIntParam(u"pLinkExamKey"_s, m_pLinkExamInfo->linkexam_key, QString()))));
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(LinkExamApi("editLinkExam.json")), params, u"form"_s, result, true);
    // Returns true once a request has been sent, whether or not the server accepted it; a refusal
    // is shown to the user by ShowRefusal.
    ShowRefusal(m_session.prompter, result, u"링크문항 정보를 수정하지 못했습니다."_s);
    return true;
}

void TFormLinkExamInfo::btnMathSignClick() {
    const std::optional<QString> answer =
        EditSbjAnswer(m_session, *this, m_pLinkExamInfo->exam_key, m_pLinkExamInfo->stage_id);
    // The record is written back only when the editor returns an answer that differs from it, so a
    // cancelled or unchanged edit leaves both the record and the shown text alone.
    if (answer && *answer != m_pLinkExamInfo->sbj_answer) {
        m_pLinkExamInfo->sbj_answer = *answer;
        FillMemo();
    }
}

void TFormLinkExamInfo::showEvent(QShowEvent* event) {
    TFramedDialog::showEvent(event);
    editExamName->setFocus();
}

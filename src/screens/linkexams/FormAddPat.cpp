/*
 * A dialog for adding a pattern to a unit. Four type pictures act as a single choice, a line edit
 * holds the name, and the accent button posts both to the server together with the unit given to
 * LoadForm. Each time the dialog is shown, the type choice is cleared and the pictures are
 * redrawn, but the typed name is kept. The dialog accepts only when the server answers with a
 * positive pattern key; otherwise it stays open with the name as typed.
 */
#include "screens/linkexams/FormAddPat.h"

#include "model/JsonRead.h"
#include "screens/common/CardBase.h"
#include "screens/linkexams/LinkExamApi.h"
#include "screens/linkexams/PatRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// What the name edit shows until the user types a name.
const QString kNamePrompt = u"유형명을 입력하세요..."_s;
} // namespace

TFormAddPat::TFormAddPat(TSession& session, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormAddPat"_s, u"유형 추가"_s, u"Esc 취소"_s, parent), m_session(session), m_icons(icons) {

    auto* labelType = new QLabel(u"유형타입"_s, this);
    labelType->setObjectName(u"labelPatType"_s);
    auto* types = new QHBoxLayout();
    types->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        auto* image = new TCardImage(this);
        image->setObjectName(u"imageAddPatType%1"_s.arg(i + 1));
        image->setToolTip(kPatTypes[static_cast<size_t>(i)]);
        image->setCursor(Qt::PointingHandCursor);
        // Only a left click chooses a type. The index is captured by value, so each picture
        // chooses its own type.
        connect(image, &TCardImage::clicked, this, [this, i](Qt::MouseButton button, Qt::KeyboardModifiers) {
            if (button == Qt::LeftButton) {
                imageAddPatTypeClick(i);
            }
        });
        types->addWidget(image);
        // The pictures are kept so that ShowTypes can swap their pixmaps later.
        m_types[static_cast<size_t>(i)] = image;
    }
    types->addStretch(1);

    auto* labelName = new QLabel(u"유형명"_s, this);
    labelName->setObjectName(u"labelPatName"_s);
    // The prompt is real text in the edit, not a placeholder, so btnAddPatClick has to reject it
    // as a name.
    editPatName = new QLineEdit(kNamePrompt, this);
    editPatName->setObjectName(u"editPatName"_s);
    editPatName->setMinimumWidth(300);

    btnAddPat = new QPushButton(u"유형 추가"_s, this);
    btnAddPat->setObjectName(u"btnAddPat"_s);
    btnAddPat->setProperty("accent", true);
    btnAddPat->setDefault(true);
    btnAddPat->setMinimumWidth(104);
    connect(btnAddPat, &QPushButton::clicked, this, &TFormAddPat::btnAddPatClick);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(1, 1);
    grid->addWidget(labelType, 0, 0);
    grid->addLayout(types, 0, 1);
    grid->addWidget(labelName, 1, 0);
    grid->addWidget(editPatName, 1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnAddPat);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    body()->addLayout(layout);
    // With no type chosen yet, all four pictures are drawn in their greyed form.
    ShowTypes();
    adjustSize();
}

TFormAddPat::~TFormAddPat() = default;

void TFormAddPat::LoadForm(const TCategoryInfo& unit) { m_categoryInfo = unit; }

void TFormAddPat::showEvent(QShowEvent* event) {
    TFramedDialog::showEvent(event);
    // Clearing here means a reopened dialog never keeps the last type, so the user must choose
    // again.
    m_chosenType.clear();
    ShowTypes();
    editPatName->setFocus();
    // Typing replaces the prompt.
    if (editPatName->text() == kNamePrompt) {
        editPatName->selectAll();
    }
}

void TFormAddPat::imageAddPatTypeClick(int index) {
    // Indices outside 0..3 are ignored and leave the current choice unchanged.
    if (index >= 0 && index < 4) {
        m_chosenType = kPatTypes[static_cast<size_t>(index)];
        ShowTypes();
    }
}

void TFormAddPat::ShowTypes() {
    for (int i = 0; i < 4; ++i) {
        const QString& type = kPatTypes[static_cast<size_t>(i)];
        m_types[static_cast<size_t>(i)]->setPixmap(
            m_icons.picture(u"pat"_s, type == m_chosenType ? type : type + u"_d"_s));
    }
}

void TFormAddPat::btnAddPatClick() {
    // The type is checked before the name, so with both missing only the type message appears.
    if (m_chosenType.isEmpty()) {
        m_session.prompter.Inform(u"유형타입을 선택하세요."_s);
        return;
    }
    // The name is trimmed before it is checked and sent, so an all-blank name counts as empty.
    const QString name = editPatName->text().trimmed();
    // The prompt itself is no name.
    if (name.isEmpty() || name == kNamePrompt) {
        m_session.prompter.Inform(u"유형명을 입력하세요."_s);
        editPatName->setFocus();
        editPatName->selectAll();
        return;
    }
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(PatApi("createPat.json")),
                              CreatePatParams(name, m_categoryInfo, m_chosenType), u"form"_s, result, true);
    // The dialog closes only on a successful reply with a patKey above zero. A failed post or a
    // zero key leaves it open with the name as typed.
    if (result.ret && JsonInt(result.value(), "patKey") > 0) {
        accept();
    }
}

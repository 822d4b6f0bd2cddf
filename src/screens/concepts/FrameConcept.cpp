/*
 * Maps a concept's three lecture levels to record members, icon pictures and filter panels, and
 * builds the concept card that shows one record. LoadFrame points the card at a record the screen
 * owns and sets the record's concept_frame back pointer. It shows either a name label (server
 * concept) or an editable name box (local concept), sets the lecture icons and fetches the
 * picture. Clicks go through the shell: the picture opens the preview, and a lecture icon plays
 * the level's lecture or opens the add-lecture dialog, whose JSON answer SetLecture writes back
 * into the record. Unload drops the back pointer only while it still names this card.
 */
#include "screens/concepts/FrameConcept.h"

#include "model/CodeTables.h"
#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "screens/common/ContentFiles.h"
#include "screens/common/OutsideText.h"
#include "store/Addressing.h"

#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

// Returns a pointer to the record member that holds a level's lecture key, so callers can read or
// write it by level. The third level maps to summary_lecture, and any unknown level gives nullptr.
qint32 TConceptInfo::*ConceptLectureMember(int level) {
    switch (level) {
    case kLectureLevelBase:
        return &TConceptInfo::base_lecture;
    case kLectureLevelDetail:
        return &TConceptInfo::detail_lecture;
    case kLectureLevelThird:
        return &TConceptInfo::summary_lecture;
    default:
        return nullptr;
    }
}

qint32 ConceptLecture(const TConceptInfo& concept_, int level) {
    qint32 TConceptInfo::*member = ConceptLectureMember(level);
    // An unknown level reads as 0, the same as a level without a lecture.
    return member ? concept_.*member : 0;
}

int ConceptLectureIndex(int level, qint32 lectureKey) {
    // Any level other than base and detail takes position 2. Example: detail with key 57 gives 1;
    // detail with key 0 gives 1 + 3 = 4.
    const int position = level == kLectureLevelBase ? 0 : level == kLectureLevelDetail ? 1 : 2;
    return lectureKey > 0 ? position : position + 3;
}

std::vector<int> ConceptLecturePanels(const TConceptInfo& concept_) {
    std::vector<int> panels;
    // Levels are walked in card order, so panels 1, 2 and 3 stand for base, detail and summary.
    // Example: keys base 0, detail 9, summary 4 give {2, 3}.
    for (int i = 0; i < 3; ++i) {
        if (ConceptLecture(concept_, kConceptLectureLevels[i]) > 0) {
            panels.push_back(i + 1);
        }
    }
    return panels;
}

namespace {

// The tooltip of a level's lecture icon on a server concept's card.
QString LectureLevelName(int level) {
    // Any level other than base and detail is named as the summary lecture.
    return level == kLectureLevelBase     ? u"기본 강의"_s
           : level == kLectureLevelDetail ? u"상세 강의"_s
                                          : u"요약 강의"_s;
}

} // namespace

QString TFrameConcept::ZoomPictureUrl(const QString& serverUrl, qint32 conceptKey) {
    return GetPreviewUrl(serverUrl, conceptKey, u"concept"_s, u"zoom"_s, QString());
}

TFrameConcept::TFrameConcept(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TCardBase(context, pictures,
                {.objectName = u"TFrameConcept"_s,
                 .size = QSize(kWidth, kHeight),
                 .selectMark = QRect(8, 8, 22, 22),
                 .picture = QRect(QPoint(8, 62), kConceptCardPicture),
                 .unselectedBorder = 1,
                 .otherFailureText = {}},
                parent) {
    // Geometry is in card pixels within the 330×320 card.
    labelConceptKey = AddCardImage("labelContentKey", {36, 8, 200, 22});
    labelConceptKey->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    imageEdit = AddCardImage("imageEdit", {298, 9, 20, 20});
    imageEdit->setToolTip(u"개념 편집"_s);
    imageEdit->setCursor(Qt::PointingHandCursor);

    labelConceptName = new QLabel(this);
    labelConceptName->setObjectName(u"labelContentName"_s);
    labelConceptName->setGeometry(10, 34, 310, 22);
    editConceptName = new QLineEdit(this);
    editConceptName->setObjectName(u"editContentName"_s);
    // The box sits over the label's place. LoadFrame shows exactly one of the two.
    editConceptName->setGeometry(8, 33, 314, 24);
    editConceptName->setPlaceholderText(u"개념 제목을 입력하세요"_s);
    editConceptName->hide();
    // The typed title is the record's; it goes into the concept's
    // description when the concept joins the cart.
    connect(editConceptName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing changes the record only for a local concept and only while a record is loaded,
        // because conceptInfo is null after Unload.
        if (conceptInfo && conceptInfo->is_local) {
            conceptInfo->concept_name = text;
        }
    });

    imageNew = new QLabel(u"NEW"_s, this);
    imageNew->setObjectName(u"imageNew"_s);
    imageNew->setGeometry(14, 68, 42, 18);
    imageNew->setAlignment(Qt::AlignCenter);
    imageNew->hide();

    imageBase = AddCardImage("imageBase", {8, 286, 40, 22});
    imageDetail = AddCardImage("imageDetail", {52, 286, 40, 22});
    imageSummary = AddCardImage("imageSummary", {96, 286, 40, 22});

    connect(imageEdit, &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        // An empty card emits nothing.
        if (button == Qt::LeftButton && conceptInfo) {
            Q_EMIT editClicked(this);
        }
    });
    connect(imagePicture(), &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            imageCardClick();
        }
    });
    // Each icon gets its own click and menu handlers, with the level captured by value.
    for (const int level : kConceptLectureLevels) {
        TCardImage* icon = LectureIcon(level);
        connect(icon, &TCardImage::clicked, this, [this, level](Qt::MouseButton button) {
            if (button == Qt::LeftButton) {
                imageLectureLevelClick(level);
            }
        });
        connect(icon, &TCardImage::menuRequested, this,
                [this, icon](const QPoint& pos) { LectureContextPopup(icon, pos); });
    }
}

TCardImage* TFrameConcept::LectureIcon(int level) const {
    // Any level other than base and detail returns the summary icon.
    return level == kLectureLevelBase ? imageBase : level == kLectureLevelDetail ? imageDetail : imageSummary;
}

int TFrameConcept::LectureLevelOf(const QWidget* icon) const {
    for (const int level : kConceptLectureLevels) {
        if (icon == LectureIcon(level)) {
            return level;
        }
    }
    // 0 marks a widget that is not a lecture icon. LectureContextPopup returns early on it.
    return 0;
}

// New-lecture dialogs open at the detail icon's top-left corner, in screen coordinates.
QPoint TFrameConcept::LectureDialogPosition() const { return imageDetail->mapToGlobal(QPoint(0, 0)); }

void TFrameConcept::SetLectureIcons() {
    // A local concept's number names no server concept: its lecture icons
    // ask nothing of the server until the concept is created there.
    const bool local = conceptInfo->is_local;
    for (const int level : kConceptLectureLevels) {
        TCardImage* icon = LectureIcon(level);
        const qint32 key = ConceptLecture(*conceptInfo, level);
        // The icon's picture index encodes level and presence, and the tag keeps the lecture key,
        // where 0 means none.
        icon->imageIndex = ConceptLectureIndex(level, key);
        icon->tag = key;
        icon->setPixmap(m_context.icons.icon(TIconListId::ImgConceptLectureKind, icon->imageIndex));
        // Local concepts get disabled icons, matching the early return in imageLectureLevelClick.
        icon->setEnabled(!local);
        icon->setCursor(local ? Qt::ArrowCursor : Qt::PointingHandCursor);
        icon->setToolTip(local ? u"로컬 개념입니다. 서버에 개념을 먼저 생성해야 강의를 추가하거나 볼 수 있습니다."_s
                               : LectureLevelName(level));
    }
}

void TFrameConcept::LoadFrame(TConceptInfo* data, bool selected) {
    conceptInfo = data;
    // The back pointer lets the screen reach the card from the record, for example to focus the
    // name box when a title is missing.
    data->concept_frame = this;
    bClicked = selected;
    const bool local = data->is_local;
    labelConceptKey->setText(QString::number(data->concept_key));
    ShowOutsideText(labelConceptName, data->concept_name);
    SetOutsideToolTip(labelConceptName, data->concept_name);
    editConceptName->setText(data->concept_name);
    labelConceptName->setVisible(!local);
    editConceptName->setVisible(local);
    // The badge appears only on server concepts that DaysSince counts as under 30 days old.
    imageNew->setVisible(!local && DaysSince(data->create_datetime) < 30);
    imageEdit->setPixmap(m_context.icons.picture(u"exam"_s, u"edit"_s));
    SetLectureIcons();
    RefreshFrame();
    SelectedImage(true);
}

void TFrameConcept::Unload() {
    // The pointer is cleared only if it still names this card, since another card may already show
    // the record.
    if (conceptInfo && conceptInfo->concept_frame == this) {
        conceptInfo->concept_frame = nullptr;
    }
    conceptInfo = nullptr;
    TCardBase::Unload();
}

void TFrameConcept::RefreshFrame() {
    if (conceptInfo->is_local) {
        LoadLocalConceptImage();
    } else {
        LoadServerConceptImage();
    }
}

QImage ConceptCardPicture(const QImage& page) {
    // Example: a 600×400 page becomes 390×260, which exceeds 314×214. Keeping the 3:2 ratio it
    // then scales to about 314×209.
    QSize size(qRound(page.width() * 0.65), qRound(page.height() * 0.65));
    // A page larger than the card's pages is kept no larger than the card
    // shows it.
    if (size.width() > kConceptCardPicture.width() || size.height() > kConceptCardPicture.height()) {
        // expandedTo keeps at least one pixel on each side. A 10000×1 page gives 6500×1, which
        // scales to 314×0 and is lifted to 314×1.
        size = size.scaled(kConceptCardPicture, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    // The target size already has the page's proportions, so the final scale ignores aspect.
    return page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap TFrameConcept::PreparePicture(const QImage& image) const {
    // A picture of this computer; the server's come prepared by the fetcher.
    return QPixmap::fromImage(ConceptCardPicture(image));
}

void TFrameConcept::LoadLocalConceptImage() {
    LoadLocalPicture(TContentFiles(m_context.session.layout).ConceptZoomPicture(conceptInfo->concept_key, true));
}

void TFrameConcept::LoadServerConceptImage(bool fresh) {
    // fresh is passed through to LoadServerPicture. The manage screen passes true after an upload.
    LoadServerPicture(ZoomPictureUrl(m_context.session.settings.serverUrl, conceptInfo->concept_key), fresh);
}

void TFrameConcept::FocusName() {
    editConceptName->setFocus(Qt::OtherFocusReason);
}

void TFrameConcept::imageCardClick() {
    if (conceptInfo) {
        m_context.shell.ShowFormConceptPreview(*conceptInfo, imagePicture()->mapToGlobal(QPoint(0, 0)));
    }
}

void TFrameConcept::imageLectureLevelClick(int level) {
    if (!conceptInfo || conceptInfo->is_local) {
        return;
    }
    // The record is kept in a local because the dialogs below can run while the card is reloaded.
    TConceptInfo* concept_ = conceptInfo;
    const qint32 lectureKey = ConceptLecture(*concept_, level);
    // A level with a lecture plays it, with the kind code built from "concept" and the level.
    if (lectureKey > 0) {
        m_context.shell.GetLectureInfoAfterPlay(lectureKey, concept_->concept_key,
                                                LectureKindCode(u"concept"_s, level), u"concept"_s);
        return;
    }
    const QString result =
        m_context.shell.ShowFormAddNewLecture(concept_, u"concept"_s, LectureDialogPosition(), level);
    // The card may show another record by now.
    if (!result.isEmpty() && conceptInfo == concept_) {
        // The result is the lecture's JSON text, and SetLecture takes the key from it.
        SetLecture(result, level);
    }
}

void TFrameConcept::LectureContextPopup(TCardImage* icon, const QPoint& globalPos) {
    const int level = LectureLevelOf(icon);
    // A local concept's lectures wait until the server has the concept.
    if (!conceptInfo || conceptInfo->is_local || level == 0) {
        return;
    }
    const bool present = ConceptLecture(*conceptInfo, level) > 0;
    QMenu menu(this);
    // Both act as the icon does: it adds a lecture to a level without one
    // and plays the level's lecture otherwise.
    QAction* add = menu.addAction(u"강의 추가"_s, this, [this, level] { imageLectureLevelClick(level); });
    add->setObjectName(u"menuItemAddLecture"_s);
    // Both actions call imageLectureLevelClick, which picks add or play from the current key.
    // "Add" is enabled only for an empty level on a screen that allows it through
    // SetMenuAddsLecture.
    add->setEnabled(!present && m_menuAddsLecture);
    if (!present && !m_menuAddsLecture) {
        add->setToolTip(u"이 화면에서는 강의 아이콘을 눌러 강의를 추가합니다."_s);
    }
    QAction* play = menu.addAction(u"강의 보기"_s, this, [this, level] { imageLectureLevelClick(level); });
    play->setObjectName(u"menuItemExecuteLecture"_s);
    play->setEnabled(present);
    // Changing or removing a concept's lecture is not offered here.
    const std::pair<QString, const char*> others[] = {{u"다른 강의로 변경"_s, "menuItemChangeLecture"},
                                                      {u"강의 삭제"_s, "menuItemDeleteLecture"}};
    for (const auto& [text, name] : others) {
        QAction* action = menu.addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(false);
        action->setToolTip(u"개념 강의는 이 화면에서 바꾸거나 지울 수 없습니다."_s);
    }
    // QMenu hides action tooltips unless told otherwise, so this is needed for the disabled
    // entries' explanations.
    menu.setToolTipsVisible(true);
    // exec blocks until the menu closes, and the menu on the stack is destroyed on return.
    menu.exec(globalPos);
}

void TFrameConcept::SetLecture(const QString& value, int level) {
    const std::optional<TJsonDoc> doc = TJsonDoc::Parse(value.toUtf8());
    // Text that is not JSON, or a card with no record, changes nothing.
    if (!doc || !conceptInfo) {
        return;
    }
    const qint32 lectureKey = JsonInt(doc->root(), "lecture_key");
    qint32 TConceptInfo::*member = ConceptLectureMember(level);
    // A non-positive key or an unknown level is ignored.
    if (lectureKey <= 0 || !member) {
        return;
    }
    conceptInfo->*member = lectureKey;
    // Redrawing the icons switches the level's icon from "add" to "play".
    SetLectureIcons();
}

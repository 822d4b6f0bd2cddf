#pragma once

#include "model/Records.h"
#include "screens/common/SideColumn.h"
#include "screens/linkexams/PatRules.h"

#include <array>

class QLineEdit;
class QPushButton;

// The card of one pattern: its key, name and order (editable), its type
// (the type icon cycles through the types until "수정" saves them), the four
// difficulty icons that show which leader link exams it has, the picture of
// the leader shown, "수정" and "삭제", a preview icon and the select mark of
// the pattern cart: a card of the pattern column. Its border shows whether
// its pattern is in the cart. The screen owns the record.
class TFramePat : public TSideCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 236;

    TFramePat(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows a pattern; the leaders' exams are looked up, and the card shows
    // the leader of the lowest difficulty that has one.
    void LoadFrame(TPatInfo* pat, int orderNo, bool inCart);
    void Unload() override;
    bool hasRecord() const override { return patInfo != nullptr; }

    // The selected pattern card (whose link exams the screen shows).
    bool isCurrent() const { return current; }
    void SetCurrent(bool value) override;
    bool isHighlighted() const override { return isSelected(); }
    // The card shows the leader of the difficulty (1 ... 4) when it has one;
    // its exam is looked up unless it was before.
    void SetDifficulty(int difficulty);
    // 1 ... 4, or 0 before any leader was shown.
    int difficulty() const { return m_difficulty; }
    // The difficulty whose leader the picture shows (0: the placeholder).
    int shownDifficulty() const { return m_shown; }
    bool hasLeader(int difficulty) const;
    // The record's leaders changed: the icons and the picture follow.
    void ShowLeaders();

    // What the user typed and chose.
    QString editedName() const;
    QString editedOrder() const;
    const QString& editedType() const { return m_type; }
    // The edits go back to the record's values.
    void RestoreEdits();
    QLineEdit* orderEdit() const { return editPatOrder; }

    // The leader shown: its exam and answer type (0 and empty without one).
    qint32 leaderExamKey() const;
    QString leaderExamType() const;
    QPoint imageCardScreenPos() const;

    TPatInfo* patInfo = nullptr;

Q_SIGNALS:
    void difficultyPressed(TFramePat* card, int difficulty, Qt::MouseButton button);
    void updateClicked(TFramePat* card);
    void deleteClicked(TFramePat* card);
    void previewClicked(TFramePat* card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The leader of a difficulty as the card knows it.
    struct TLeader {
        qint32 linkExamKey = 0;
        qint32 examKey = 0;
        QString examType;
        bool looked = false;
    };

    void imagePatTypeClick();
    void ShowType();
    void ShowIcons();
    void LookUp(TLeader& leader);
    void ShowPicture();

    QLabel* labelPatKey = nullptr;
    QLineEdit* editPatName = nullptr;
    QLineEdit* editPatOrder = nullptr;
    TCardImage* imagePatType = nullptr;
    std::array<TCardImage*, 4> imageDifficulty{};
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnDel = nullptr;
    TCardImage* linkImagePreview = nullptr;

    std::array<TLeader, 4> m_leaders;
    QString m_type;
    int m_difficulty = 0;
    int m_shown = 0;
};

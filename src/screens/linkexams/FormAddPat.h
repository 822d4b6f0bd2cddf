#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TCardImage;

// "유형 추가": creates a pattern of a chosen type and name in a unit. The
// dialog closes with OK once the server has created the pattern; a refused
// creation keeps it open with what was typed.
class TFormAddPat : public TFramedDialog {
    Q_OBJECT
public:
    TFormAddPat(TSession& session, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormAddPat() override;

    // The unit the pattern goes to (kept as a copy).
    void LoadForm(const TCategoryInfo& unit);

    // The chosen type, or empty.
    const QString& chosenType() const { return m_chosenType; }
    void imageAddPatTypeClick(int index);
    void btnAddPatClick();

    QLineEdit* editPatName = nullptr;
    QPushButton* btnAddPat = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowTypes();

    TSession& m_session;
    const TIconLists& m_icons;
    TCategoryInfo m_categoryInfo;
    QString m_chosenType;
    std::array<TCardImage*, 4> m_types{};
};

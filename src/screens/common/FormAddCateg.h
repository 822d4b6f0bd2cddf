#pragma once

#include "model/Records.h"
#include "net/Session.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The folder dialog ("단원 추가"): adds a folder under a record or renames and
// reorders the record's folder, in one of six modes:
//   "add_categ", "edit_categ"                       form requests (exam family)
//   "add_unit_categ", "add_unit_more_categ",
//   "edit_unit_categ", "edit_unit_more_categ"       JSON requests (unit folders)
// The "more" modes also carry the learning outline and help of a unit.
// The button sends the mode's request and closes the dialog with Accepted,
// whether the request succeeded or not; TakeNewCategory then hands over the
// new or changed folder, or none after a failed request (whose message the
// API client has shown). Escape closes with Rejected and sends nothing.
class TFormAddCateg : public QDialog {
    Q_OBJECT
public:
    TFormAddCateg(TSession& session, QWidget* parent = nullptr);
    ~TFormAddCateg() override;

    // data: the parent folder (add modes) or the folder itself (edit modes);
    // params: "name=value" pairs joined by "&" that the unit modes put into
    // their request; parent_path: the upper folder's path as shown; url: the
    // endpoint path below the server's base URL. Fixes the dialog's size.
    void LoadForm(const TCategoryInfo& data, const QString& params, const QString& parent_path,
                  const QString& url, const QString& categ_type);

    // The folder the last request returned; none before it and after a
    // failure.
    std::unique_ptr<TCategoryInfo> TakeNewCategory();

    QLabel* labelParentPath = nullptr;
    QLineEdit* editCategName = nullptr;
    QLineEdit* editOrder = nullptr;
    QLabel* labelUnitOutline = nullptr;
    QPlainTextEdit* memoUnitOutline = nullptr;
    QLabel* labelUnitComment = nullptr;
    QPlainTextEdit* memoUnitComment = nullptr;
    QPushButton* btnAddCateg = nullptr;

    void btnAddCategClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool IsMoreMode() const;
    bool IsEditMode() const;
    bool IsUnitMode() const;
    // The parameter text of the mode's request; form tells its encoding.
    QString RequestText(const QString& name, qint32 order, bool& form) const;
    // The folder a successful reply stands for; none when the reply lacks
    // the new folder.
    std::unique_ptr<TCategoryInfo> ResultRecord(const TPostResult& result, const QString& name,
                                                qint32 order) const;

    TSession& m_session;
    TCategoryInfo m_categoryInfo;
    QString m_strParams;
    QString m_strUrl;
    QString m_strCategType;
    std::unique_ptr<TCategoryInfo> m_pNewCategInfo;
};

#pragma once

#include "app/AppContext.h"

#include "model/Json.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr char kLoginPath[] = "/application/ruzozuvaz_member/user_manage/login/login/login.json";
inline constexpr char kLoginErrorText[] = "Login 처리중 에러가 발생하였습니다.\r\n잠시후 다시 로그인 하세요.";

// The modal login dialog. Its result is Accepted only after the server
// accepted the user; then the user record holds the ID, the name and the key
// of the reply. A rejected attempt leaves the dialog open for another one.
class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(TAppContext& context, QWidget* parent = nullptr);

    QLineEdit* editUserID = nullptr;
    QLineEdit* editUserPass = nullptr;
    QPushButton* btnLogin = nullptr;

public Q_SLOTS:
    void btnLoginClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetUserInfo(const std::optional<TJsonDoc>& reply);
    void ShowMsg(const std::optional<TJsonDoc>& reply);

    TAppContext& m_context;
};

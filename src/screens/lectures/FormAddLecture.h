#pragma once

#include "model/CodeTables.h"
#include "model/OrderedJson.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"
#include "screens/common/Shell.h"


#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TCardImage;

// The add-lecture dialog ("강의추가"): a new lecture of an exam or a concept
// at a level, of one of three kinds: a recorded lecture, created with a page
// template built on the content's page picture and recorded later by a
// maker; a video (.mp4) or an image lecture (.png), created with its file.
// After OK, resultText() holds the new lecture as the server returned it
// (JSON text with "lecture_key").
class TFormAddLecture : public TFramedDialog {
    Q_OBJECT
public:
    TFormAddLecture(TSession& session, const TIconLists& icons, QWidget* parent = nullptr);

    void LoadForm(TLectureOwner item, const QString& contentType, int lectureLevel);
    // Chooses the kind ("ryx", "mp4" or "image"), as its picture does.
    void SetLectureType(const QString& kind);
    TLectureType lectureType() const { return m_pLectureType; }
    // The file of a video or image lecture.
    void SetFilePath(const QString& path);
    void btnAddLectureClick();

    // The description sent with the file.
    TOrderedJson GetLectureInfo() const;
    const QString& resultText() const { return m_strRetValue; }

    // Asks for a video or image file (the file dialog unless a test sets it).
    std::function<QString(const QString& filter)> chooseFile;

    QLineEdit* editFilePath = nullptr;
    QPushButton* btnFileFind = nullptr;
    QPushButton* btnAddLecture = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnFileFindClick();
    // The file to upload, or empty (the user has been told why).
    QString LectureFile();

    TSession& m_session;
    const TIconLists& m_icons;
    TLectureOwner m_item;
    QString m_strContentType;
    int m_intLectureLevel = 0;
    TLectureType m_pLectureType = TLectureType::alRYX;
    QString m_strRetValue;

    QLabel* imageContentType = nullptr;
    QLabel* imageLectureLevel = nullptr;
    QLineEdit* editContentName = nullptr;
    QLabel* labelFilePath = nullptr;
    std::array<TCardImage*, 3> m_kinds{};
};

// "e-" for an exam, "c-" for a concept, then "mp4", "ryx" or "img".
QString LectureTypeCode(const QString& contentType, TLectureType type);

#pragma once

#include "model/Records.h"
#include "screens/common/CardBase.h"

// The card of one passage: its key, the word "지문" and the passage's web
// picture (from the server, or from this computer for a local passage). A
// click on the picture opens the passage's preview.
class TFrameExamText : public TCardBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 295;

    TFrameExamText(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows a record; the record stays the screen's.
    void LoadFrame(TExamTextInfo* data, bool selected);
    void Unload() override;
    bool hasRecord() const override { return textInfo != nullptr; }
    void LoadServerContentImage();
    void LoadLocalContentImage();

    TExamTextInfo* textInfo = nullptr;

    // The address of a server passage's card picture.
    static QString WebPictureUrl(const QString& serverUrl, qint32 examtextKey);

private:
    void imageCardClick();

    QLabel* labelContentKey = nullptr;
    QLabel* labelContentName = nullptr;
};

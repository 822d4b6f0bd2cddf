// The folder tree's in-place name editor under the program's skin: the
// skin's roomy line edits must not squeeze the name out of a tree row.

#include "ScreenFixture.h"
#include "app/Skin.h"
#include "screens/common/CategoryTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TQuietHost : public ICategoryTreeHost {
public:
    bool IsBuildingPage() const override { return false; }
    void ClearContentList() override {}
    void ListFolderContent(TCategoryInfo&) override {}
    void ListLocalContent() override {}
    void AddContentMenuItems(QMenu&, TCategoryInfo&) override {}
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    void ContentMoved() override {}
};

// The program's skin for one test; the other tests run unstyled.
class TSkinned {
public:
    TSkinned() : m_font(QApplication::font()) {
        ApplySkin(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    ~TSkinned() {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
    }

private:
    QFont m_font;
};

// Where a line edit draws its text: what its style leaves inside the frame
// and the padding, less the text margins.
QRect TextArea(const QLineEdit& editor) {
    QStyleOptionFrame option;
    option.initFrom(&editor);
    option.rect = editor.rect();
    option.lineWidth =
        editor.hasFrame() ? editor.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &editor) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return editor.style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, &editor)
        .marginsRemoved(editor.textMargins());
}

class FolderTreeEditor : public ::testing::Test, public TScreenFixture {
protected:
    TSkinned skin;
    TQuietHost host;
};

} // namespace

TEST_F(FolderTreeEditor, TheWholeNameShowsInsideTheRow) {
    TCategoryTreeConfig config;
    config.family = ExamCategoryFamily();
    config.editing = TFolderEditing::AddByDialog;
    TCategoryTree tree(session, shell, icons, config, host);
    tree.resize(300, 400);
    tree.show();
    tree.InitCategory();
    QTreeWidget* view = tree.treeCategory();
    QTreeWidgetItem* node = tree.rootNode(0)->child(0);
    ASSERT_NE(node, nullptr);
    tree.treeCategoryClick(node);
    view->editItem(node, 0);
    auto* editor = qobject_cast<QLineEdit*>(view->itemWidget(node, 0));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, 5000));

    // The editor stays in its row ...
    const QRect row = view->visualItemRect(node);
    const QRect placed = editor->geometry();
    EXPECT_LE(placed.height(), row.height());
    EXPECT_GE(placed.top(), row.top());
    EXPECT_LE(placed.bottom(), row.bottom());
    // ... and the text line, ascenders to descenders, fits where the editor
    // draws its text.
    EXPECT_GE(TextArea(*editor).height(), editor->fontMetrics().height())
        << "text area " << TextArea(*editor).height() << ", editor " << placed.height() << ", row "
        << row.height();
}

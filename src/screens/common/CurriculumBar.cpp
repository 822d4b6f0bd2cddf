/*
 * Builds the revision, grade and semester buttons, hands each press to TCurriculumChoice and
 * redraws every button from that choice with ShowChoice. A press is ignored while the busy
 * callback says so; otherwise a real change is sent out through changed. After construction no
 * revision is chosen, so the grade and semester panels stay hidden until a revision with a
 * readable file is pressed.
 */
#include "screens/common/CurriculumBar.h"

#include "platform/Prompter.h"
#include "screens/common/ChoiceButtons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The design captions of the grade places.
QString PlaceCaption(int tag) {
    // These are placeholder captions by school: tag 8 gives 중2 and tag 12 gives 고3. ShowChoice
    // replaces them with the file's captions on visible buttons.
    if (tag < kFirstMiddleGrade) {
        return u"초%1"_s.arg(tag);
    }
    if (tag < kFirstHighGrade) {
        return u"중%1"_s.arg(tag - kFirstMiddleGrade + 1);
    }
    return u"고%1"_s.arg(tag - kFirstHighGrade + 1);
}

} // namespace

TCurriculumBar::TCurriculumBar(const QString& programFolder, IPrompter& prompter, QWidget* parent,
                               QStringList revisions, TGradeSemester onGrade)
    : QFrame(parent), m_choice(programFolder, onGrade), m_revisions(std::move(revisions)),
      m_programFolder(programFolder), m_prompter(prompter) {
    setObjectName(u"panelCurriculum"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* revisionRow = new QHBoxLayout();
    revisionRow->setSpacing(4);
    for (size_t i = 0; i < static_cast<size_t>(m_revisions.size()); ++i) {
        QToolButton* button = NewChoiceButton(u"btnRevise%1"_s.arg(i + 1), m_revisions[static_cast<qsizetype>(i)], this);
        button->setWhatsThis(m_revisions[static_cast<qsizetype>(i)]);
        button->setToolTip(u"%1 개정 교육과정"_s.arg(m_revisions[static_cast<qsizetype>(i)]));
        // The index is captured by value, so each button reports its own place in m_revisions.
        connect(button, &QToolButton::clicked, this, [this, i] { btnReviseClick(static_cast<int>(i)); });
        revisionRow->addWidget(button);
        m_revise.push_back(button);
    }
    revisionRow->addStretch(1);
    layout->addLayout(revisionRow);

    panelGrade = new QFrame(this);
    panelGrade->setObjectName(u"panelGrade"_s);
    auto* gradeRows = new QVBoxLayout(panelGrade);
    gradeRows->setContentsMargins(0, 0, 0, 0);
    gradeRows->setSpacing(3);
    // Elementary grades on the first row, middle school on the second, high
    // school (whose subjects have longer names) on the third and fourth.
    QHBoxLayout* row = nullptr;
    for (int tag = 1; tag <= kGradeButtonCount; ++tag) {
        // New rows start at tags 1, 7, 10 and 14, giving the rows 1-6, 7-9, 10-13 and 14-16. Each
        // finished row gets a stretch before the next one begins, and the last row gets its
        // stretch after the loop.
        if (tag == 1 || tag == kFirstMiddleGrade || tag == kFirstHighGrade || tag == kFirstHighGrade + 4) {
            if (row) {
                row->addStretch(1);
            }
            row = new QHBoxLayout();
            row->setSpacing(3);
            gradeRows->addLayout(row);
        }
        QToolButton* button = NewChoiceButton(u"btnGrade%1"_s.arg(tag), PlaceCaption(tag), panelGrade);
        button->setProperty("tag", tag);
        connect(button, &QToolButton::clicked, this, [this, tag] { btnGradeClick(tag); });
        row->addWidget(button);
        m_grades.push_back(button);
    }
    row->addStretch(1);
    layout->addWidget(panelGrade);

    panelSemester = new QFrame(this);
    panelSemester->setObjectName(u"panelSemester"_s);
    auto* semesters = new QHBoxLayout(panelSemester);
    semesters->setContentsMargins(0, 0, 0, 0);
    semesters->setSpacing(4);
    for (int i = 0; i < 2; ++i) {
        QToolButton* button = NewChoiceButton(u"btnSemester%1"_s.arg(i + 1), QString(), panelSemester);
        connect(button, &QToolButton::clicked, this, [this, i] { btnSemesterClick(i); });
        semesters->addWidget(button);
        m_semesters.push_back(button);
    }
    semesters->addStretch(1);
    layout->addWidget(panelSemester);
    // Shows the empty starting choice: no revision is checked and both panels are hidden.
    ShowChoice();
}

bool TCurriculumBar::HideMissingRevisions() {
    bool any = false;
    for (size_t i = 0; i < static_cast<size_t>(m_revisions.size()); ++i) {
        // Only the file's presence is checked. A file that is present but cannot be parsed still
        // leaves the revision without grades when it is pressed.
        const bool present = QFileInfo::exists(RevisionFilePath(m_programFolder, m_revisions[static_cast<qsizetype>(i)]));
        m_revise[i]->setVisible(present);
        any = any || present;
    }
    return any;
}

void TCurriculumBar::btnReviseClick(int index) {
    if (Busy() || index < 0 || index >= m_revisions.size()) {
        // ShowChoice also runs for an ignored press, so every button's checked state matches the
        // choice again.
        ShowChoice();
        return;
    }
    const TChoiceChange change = m_choice.ChooseRevision(m_revisions[index]);
    ShowChoice();
    if (change == TChoiceChange::None) {
        return;
    }
    if (!m_choice.hasGrades()) {
        // The message comes before the signal, and the change is reported even when the revision
        // has no grades.
        m_prompter.Inform(QString::fromUtf8(kNoGradeInfoText));
    }
    Q_EMIT changed(change);
}

void TCurriculumBar::btnGradeClick(int tag) {
    // While the bar is busy the choice is not touched, so the redraw below only restores the
    // current state.
    const TChoiceChange change = Busy() ? TChoiceChange::None : m_choice.ChooseGrade(tag);
    ShowChoice();
    if (change != TChoiceChange::None) {
        Q_EMIT changed(change);
    }
}

void TCurriculumBar::btnSemesterClick(int index) {
    const TChoiceChange change = Busy() ? TChoiceChange::None : m_choice.ChooseSemester(index);
    ShowChoice();
    if (change != TChoiceChange::None) {
        Q_EMIT changed(change);
    }
}

void TCurriculumBar::ShowChoice() {
    for (size_t i = 0; i < m_revise.size(); ++i) {
        m_revise[i]->setChecked(m_revisions[static_cast<qsizetype>(i)] == m_choice.revise());
    }
    const bool shown = m_choice.hasGrades();
    panelGrade->setVisible(shown);
    panelSemester->setVisible(shown);
    for (size_t i = 0; i < m_grades.size(); ++i) {
        const TChoiceButton& grade = m_choice.grades()[i];
        // Hidden buttons keep their previous text; only visible ones take the file's caption.
        if (grade.visible) {
            m_grades[i]->setText(grade.caption);
            m_grades[i]->setToolTip(grade.caption);
        }
        m_grades[i]->setVisible(grade.visible);
        // A grade button is checked only when it is visible and its tag (index + 1) is the current
        // grade tag.
        m_grades[i]->setChecked(grade.visible && static_cast<int>(i) + 1 == m_choice.gradeTag());
    }
    for (size_t i = 0; i < m_semesters.size(); ++i) {
        const TChoiceButton& semester = m_choice.semesters()[i];
        m_semesters[i]->setText(semester.caption);
        m_semesters[i]->setVisible(semester.visible);
        // A semester shows as chosen only once a grade is chosen, even though the semester buttons
        // already carry grade 1's captions from the start.
        m_semesters[i]->setChecked(semester.visible && !m_choice.grade().isEmpty() &&
                                   semester.id == m_choice.semester());
    }
}
